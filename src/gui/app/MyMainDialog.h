#pragma once

#include "app/WindowIds.h"

#include <wx/dialog.h>
#include <wx/intl.h>
// Declares the native label; wx/generic/stattextg.h, included after it where needed, would hide it.
#include <wx/stattext.h>

class wxBitmapButton;
class wxGenericStaticBitmap;
class wxGenericStaticText;
class wxRadioButton;
class wxTextCtrl;

namespace quillmarsh {

class GaugeWithText;

// The main window's layout: its controls, their ids, labels and tooltips, and nothing else.
// Kept apart from the behaviour (cMain) in the manner of a designer-generated class.
class MyMainDialog : public wxDialog {
  public:
    MyMainDialog(wxWindow* parent, wxWindowID id = ids::kMainWindow, const wxString& title = _("Quillmarsh"),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = "dialog");
    ~MyMainDialog() override = default;

  protected:
    wxGenericStaticBitmap* picture;
    wxRadioButton* encryptionButton;
    wxRadioButton* decryptionButton;
    wxRadioButton* automaticButton;
    wxRadioButton* digestButton;
    wxGenericStaticText* passwordLabel;
    wxBitmapButton* showHideButton;
    wxTextCtrl* passwordField;
    wxGenericStaticText* retypeLabel;
    wxTextCtrl* retypeField;
    GaugeWithText* meter;
    wxStaticText* modeLine;
};

} // namespace quillmarsh
