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
    // Sizes the box for the texts it holds: a fixed width, the long texts wrapped at word boundaries,
    // and as much height as the licence text needs (at least the box's usual height, at most the
    // screen's). Called once the texts are set.
    void fitToTexts();

    static constexpr int kWidthDip = 468;
    static constexpr int kMinHeightDip = 455;
    static constexpr int kSideMarginDip = 8;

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

  private:
    int heightForLicenceText(int textWidth) const;
};

} // namespace quillmarsh
