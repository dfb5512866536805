#pragma once

#include "GuiTestSupport.h"
#include "settings/Parameters.h"

#include <filesystem>
#include <string>
#include <wx/dialog.h>
#include <wx/window.h>

class wxTreeCtrl;

namespace quillmarsh::testing {

// Plays the user's part in the options dialog, finding every control by its fixed id.
class OptionsDriver {
  public:
    explicit OptionsDriver(wxDialog* driven) : dialog(driven) {}

    wxTreeCtrl* tree() const;
    // Selects the tree item with this text, which switches pages.
    void select(const wxString& itemText);
    // The page in the page slot, if it has this id.
    wxWindow* page(int pageId) const;

    template <class T> T* control(int id) const {
        T* found = dynamic_cast<T*>(dialog->FindWindow(id));
        EXPECT_NE(found, nullptr) << "no control " << id;
        return found;
    }

    void setCheck(int id, bool checked);
    void press(int id);
    void choose(int id, const wxString& item);
    void type(int id, const wxString& text);
    wxString text(int id) const;
    bool enabled(int id) const;

    // Presses OK or Cancel; returns the dialog's answer.
    int ok();
    int cancel();

  private:
    wxDialog* dialog;
};

// A fresh home for the test, and a settings record whose log and reader paths work there, so that
// the Logging page's checks pass unless a test breaks them.
Parameters workingSettings(const std::string& testName);

// The folder of the fresh home that the settings above point into.
std::filesystem::path testHome();

} // namespace quillmarsh::testing
