#include "settings/MyConfigPage.h"

#include "app/WindowIds.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

MyConfigPage::MyConfigPage(wxWindow* parent, wxWindowID id, const wxString& titleText,
                           const wxString& descriptionText)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxBORDER_SIMPLE | wxCLIP_CHILDREN | wxTAB_TRAVERSAL) {
    SetScrollRate(10, 10);
    SetBackgroundColour(*wxWHITE);
    auto* column = new wxBoxSizer(wxVERTICAL);

    title = new wxStaticText(this, id + ids::options::kTitleOffset, titleText);
    title->SetFont(wxFont(wxFontInfo(13).Bold()));
    column->Add(title, 0, wxALL, FromDIP(6));

    description =
        new wxTextCtrl(this, id + ids::options::kDescriptionOffset, descriptionText, wxDefaultPosition,
                       wxSize(-1, FromDIP(58)),
                       wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxTE_NO_VSCROLL | wxBORDER_NONE);
    description->SetBackgroundColour(wxColour(232, 232, 232));
    column->Add(description, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6));

    body = new wxBoxSizer(wxVERTICAL);
    column->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6));
    SetSizer(column);
}

void MyConfigPage::checkBoxToggled(int) {}

void MyConfigPage::buttonPressed(int) {}

wxStaticText* MyConfigPage::makeLabel(wxWindow* parent, int id, const wxString& text,
                                      const wxString& tooltip) {
    auto* label = new wxStaticText(parent, id, text);
    label->SetToolTip(tooltip);
    return label;
}

wxCheckBox* MyConfigPage::makeCheckBox(wxWindow* parent, int id, const wxString& label,
                                       const wxString& tooltip) {
    auto* box = new wxCheckBox(parent, id, label);
    box->SetToolTip(tooltip);
    return box;
}

wxChoice* MyConfigPage::makeChoice(wxWindow* parent, int id, std::span<const char* const> items,
                                   const wxString& tooltip) {
    auto* choice = new wxChoice(parent, id);
    for (const char* item : items) {
        choice->Append(item);
    }
    choice->SetToolTip(tooltip);
    return choice;
}

wxTextCtrl* MyConfigPage::makeReadOnlyText(wxWindow* parent, int id, const wxString& tooltip) {
    auto* text = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    text->SetToolTip(tooltip);
    return text;
}

wxStaticText* MyConfigPage::makeNote(const wxString& text, int points, bool bold) {
    auto* note = new wxStaticText(this, wxID_ANY, text);
    wxFontInfo font(points);
    note->SetFont(wxFont(bold ? font.Bold() : font));
    return note;
}

wxHyperlinkCtrl* MyConfigPage::makeRegexExamplesLink(wxWindow* parent) {
    auto* link = new wxHyperlinkCtrl(parent, wxID_ANY, _("Regular expression examples"), kRegexTesterAddress);
    link->SetToolTip(_("Regular expression examples... Follow link"));
    return link;
}

} // namespace quillmarsh
