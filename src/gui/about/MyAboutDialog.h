#pragma once

#include "app/WindowIds.h"

#include <wx/dialog.h>
#include <wx/intl.h>

class wxButton;
class wxHyperlinkCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

namespace quillmarsh {

// Layout of the About box: logo, version, system and processor texts, rights notice and web site,
// the licence and donation text, the update status line with its icon, and OK. Layout only, in the
// manner of a designer-generated class; the behaviour is in cAbout.
class MyAboutDialog : public wxDialog {
  public:
    MyAboutDialog(wxWindow* parent, wxWindowID id = ids::kAboutDialog,
                  const wxString& title = _("About Quillmarsh"), const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize,
                  long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP);
    ~MyAboutDialog() override = default;

  protected:
    wxStaticBitmap* logo;
    wxStaticText* versionText;
    wxStaticText* systemText;
    wxStaticText* processorText;
    wxStaticText* rightsText;
    wxHyperlinkCtrl* webSite;
    wxStaticText* licenceTitle;
    wxTextCtrl* licenceText;
    wxStaticBitmap* statusIcon;
    wxTextCtrl* statusLine;
    wxButton* okButton;
};

} // namespace quillmarsh
