#pragma once

#include "settings/MyConfigDialog.h"
#include "settings/Parameters.h"

class wxTreeEvent;

namespace quillmarsh {

class MyConfigPage;

// The options dialog on a copy of the settings, which the caller owns and keeps until the dialog is
// gone. One page at a time sits in the page slot: it reads the copy when it is built and writes its
// controls back (with their checks, on the Logging and Advanced pages) when it is destroyed, which
// happens when another topic is chosen, on OK, and at the latest with the dialog. The caller takes the
// copy over only when ShowModal() returns wxID_OK.
class cConfig : public MyConfigDialog {
  public:
    // An empty title keeps the dialog's own title.
    cConfig(wxWindow* parent, Parameters* settings, const wxString& title = wxEmptyString);
    ~cConfig() override;

  protected:
    void onTreeSelection(wxTreeEvent& event);
    void onButton(wxCommandEvent& event);
    void onCheckBox(wxCommandEvent& event);

    // Builds the page with the given id on the copy and puts it into the page slot, replacing the
    // page there.
    void showPage(std::uint32_t pageId);
    // Destroys the current page, which writes its values into the copy.
    void closePage();

    Parameters* settings;
    MyConfigPage* page = nullptr;
};

} // namespace quillmarsh
