#include "about/MyAboutDialog.h"

#include "ProductInfo.h"
#include "about/AboutArtwork.h"
#include "app/Artwork.h"
#include "app/VisibleScrollBars.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textwrapper.h>

namespace quillmarsh {

MyAboutDialog::MyAboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    SetFont(wxFont(wxFontInfo(9)));
    const int gap = FromDIP(kSideMarginDip / 2);
    auto* column = new wxBoxSizer(wxVERTICAL);

    logo =
        new wxStaticBitmap(this, ids::about::kLogo, scaledImage(drawAboutLogo(), FromDIP(wxSize(450, 84))));
    column->Add(logo, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, gap);

    const wxFont bold = wxFont(wxFontInfo(9).Bold());
    versionText = new wxStaticText(this, ids::about::kVersion, "Version");
    versionText->SetFont(bold);
    column->Add(versionText, 0, wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    systemText = new wxStaticText(this, ids::about::kSystem, "Operating system");
    column->Add(systemText, 0, wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    processorText = new wxStaticText(this, ids::about::kProcessor, "Processor");
    column->Add(processorText, 0, wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    rightsText = new wxStaticText(this, ids::about::kRights,
                                  _("Copyright (c) the Quillmarsh developers. All rights reserved."));
    column->Add(rightsText, 0, wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    webSite = new wxHyperlinkCtrl(this, ids::about::kWebSite, kWebSite, kWebSite);
    column->Add(webSite, 0, wxLEFT | wxRIGHT, 2 * gap);

    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 2 * gap);
    licenceTitle = new wxStaticText(this, ids::about::kLicenceTitle, _("License  Information:"));
    licenceTitle->SetFont(bold);
    column->Add(licenceTitle, 0, wxLEFT | wxRIGHT, 2 * gap);
    licenceText = new wxTextCtrl(this, ids::about::kLicence, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxTE_AUTO_URL | wxTE_WORDWRAP |
                                     wxBORDER_NONE);
    licenceText->SetBackgroundColour(GetBackgroundColour());
    keepScrollBarsVisible(*licenceText);
    column->Add(licenceText, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 2 * gap);

    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 2 * gap);
    auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
    statusIcon = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap, wxDefaultPosition, FromDIP(wxSize(12, 12)),
                                    wxBORDER_NONE);
    statusRow->Add(statusIcon, 0, wxTOP | wxRIGHT, gap);
    statusLine = new wxTextCtrl(this, ids::about::kStatus, _("Checking new release. Please wait..."),
                                wxDefaultPosition, wxSize(-1, FromDIP(36)),
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxTE_AUTO_URL |
                                    wxTE_NO_VSCROLL | wxBORDER_NONE);
    statusLine->SetBackgroundColour(GetBackgroundColour());
    statusRow->Add(statusLine, 1, wxEXPAND);
    column->Add(statusRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 2 * gap);

    okButton = new wxButton(this, wxID_OK, _("OK"));
    okButton->SetDefault();
    column->Add(okButton, 0, wxALIGN_RIGHT | wxALL, 2 * gap);

    SetSizer(column);
    SetClientSize(FromDIP(wxSize(kWidthDip, kMinHeightDip)));
    Centre(wxBOTH);
}

void MyAboutDialog::fitToTexts() {
    const int width = FromDIP(kWidthDip);
    const int textWidth = width - 2 * FromDIP(kSideMarginDip);
    for (wxStaticText* text : {systemText, processorText}) {
        text->Wrap(textWidth);
    }
    licenceText->SetMinSize(wxSize(-1, heightForLicenceText(textWidth)));
    const int wanted = std::max(FromDIP(kMinHeightDip), GetSizer()->GetMinSize().GetHeight());
    // On a small screen the box keeps to the screen, and the licence text shows its scroll bar.
    const int frameHeight = GetSize().GetHeight() - GetClientSize().GetHeight();
    const int available = wxDisplay(this).GetClientArea().GetHeight() - frameHeight;
    SetClientSize(width, std::max(FromDIP(kMinHeightDip) / 2, std::min(wanted, available)));
    Layout();
    Centre(wxBOTH);
}

int MyAboutDialog::heightForLicenceText(int textWidth) const {
    // Counts the lines the text takes when it is wrapped at word boundaries, as the field wraps it,
    // leaving a little room for the field's own inner margins.
    class LineCounter : public wxTextWrapper {
      public:
        int lines = 1;

      protected:
        void OnOutputLine(const wxString&) override {}
        void OnNewLine() override { ++lines; }
    };
    LineCounter counter;
    counter.Wrap(licenceText, licenceText->GetValue(), textWidth - FromDIP(8));
    // One spare line absorbs the difference between this count and the field's own line breaking.
    return (counter.lines + 1) * licenceText->GetCharHeight();
}

} // namespace quillmarsh
