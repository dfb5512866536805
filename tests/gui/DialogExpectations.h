#pragma once

#include "GuiTestSupport.h"

#include <functional>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

namespace quillmarsh::testing {

// Runs actions on a dialog of type T when it is shown modally; their result is what ShowModal()
// returns. The dialog is not really shown: the actions play the user's part.
template <class T> class RunInModal : public wxExpectModalBase<T, RunInModal<T>> {
  public:
    explicit RunInModal(std::function<int(T*)> inModal) : actions(std::move(inModal)) {}

  protected:
    int OnInvoked(T* dialog) const override { return actions(dialog); }

  private:
    std::function<int(T*)> actions;
};

// Expects the "WARNING" box of a corrected setting, with its exclamation icon and exactly this text.
class ExpectSettingWarning : public wxExpectModalBase<wxMessageDialog, ExpectSettingWarning> {
  public:
    explicit ExpectSettingWarning(const wxString& expected) : message(expected) {}

  protected:
    int OnInvoked(wxMessageDialog* box) const override {
        EXPECT_EQ(box->GetCaption().utf8_string(), "WARNING");
        EXPECT_EQ(box->GetMessage().utf8_string(), message.utf8_string());
        EXPECT_EQ(box->GetMessageDialogStyle() & wxICON_MASK, wxICON_EXCLAMATION);
        EXPECT_TRUE(box->GetMessageDialogStyle() & wxOK);
        return wxID_OK;
    }

  private:
    wxString message;
};

// Expects the folder picker, checks where it starts and answers with a folder (or Cancel).
class ExpectFolderPicker : public wxExpectModalBase<wxDirDialog, ExpectFolderPicker> {
  public:
    ExpectFolderPicker(const wxString& startFolder, const wxString& picked, int button = wxID_OK)
        : start(startFolder), answer(picked), id(button) {}

  protected:
    int OnInvoked(wxDirDialog* picker) const override {
        EXPECT_EQ(picker->GetPath().utf8_string(), start.utf8_string());
        picker->SetPath(answer);
        return id;
    }

  private:
    wxString start;
    wxString answer;
    int id;
};

} // namespace quillmarsh::testing
