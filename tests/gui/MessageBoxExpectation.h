#pragma once

#include "GuiTestSupport.h"

#include <wx/msgdlg.h>

namespace quillmarsh::testing {

// Expects a message box with this caption, text and icon, and answers it. A box with more than text
// (the digest report) counts too.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialogBase, ExpectMessageBox> {
  public:
    ExpectMessageBox(const wxString& expectedCaption, const wxString& expectedMessage, long expectedIcon,
                     int button = wxID_OK)
        : caption(expectedCaption), message(expectedMessage), icon(expectedIcon), answer(button) {}

  protected:
    int OnInvoked(wxMessageDialogBase* box) const override {
        EXPECT_EQ(box->GetCaption().utf8_string(), caption.utf8_string());
        EXPECT_EQ(box->GetMessage().utf8_string(), message.utf8_string());
        EXPECT_EQ(box->GetMessageDialogStyle() & wxICON_MASK, icon);
        return answer;
    }

  private:
    wxString caption;
    wxString message;
    long icon;
    int answer;
};

// Expects a message box whose text starts with the given words, and answers it.
class ExpectMessageBoxStarting : public wxExpectModalBase<wxMessageDialogBase, ExpectMessageBoxStarting> {
  public:
    ExpectMessageBoxStarting(const wxString& expectedCaption, const wxString& messageStart)
        : caption(expectedCaption), start(messageStart) {}

  protected:
    int OnInvoked(wxMessageDialogBase* box) const override {
        EXPECT_EQ(box->GetCaption().utf8_string(), caption.utf8_string());
        EXPECT_TRUE(box->GetMessage().StartsWith(start)) << box->GetMessage().utf8_string();
        return wxID_OK;
    }

  private:
    wxString caption;
    wxString start;
};

} // namespace quillmarsh::testing
