#pragma once

#include <span>
#include <wx/intl.h>
#include <wx/scrolwin.h>

class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxHyperlinkCtrl;
class wxStaticText;
class wxTextCtrl;

namespace quillmarsh {

// What every options page has in common: a scrolled panel headed by a bold title (the page's id + 1)
// and a grey, read-only description (the page's id + 2); the page's own controls go into body.
// Layout only, in the manner of a designer-generated class; the behaviour is in the cConfig_* classes.
class MyConfigPage : public wxScrolledWindow {
  public:
    MyConfigPage(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& description);
    ~MyConfigPage() override = default;

    // The options dialog hands every checkbox toggle and button press on the page to these, by id.
    virtual void checkBoxToggled(int id);
    virtual void buttonPressed(int id);

  protected:
    // Control makers that give every control its id, text and tooltip in one call.
    wxStaticText* makeLabel(wxWindow* parent, int id, const wxString& text, const wxString& tooltip);
    wxCheckBox* makeCheckBox(wxWindow* parent, int id, const wxString& label, const wxString& tooltip);
    wxChoice* makeChoice(wxWindow* parent, int id, std::span<const char* const> items,
                         const wxString& tooltip);
    wxTextCtrl* makeReadOnlyText(wxWindow* parent, int id, const wxString& tooltip);
    wxStaticText* makeNote(const wxString& text, int points, bool bold);
    wxHyperlinkCtrl* makeRegexExamplesLink(wxWindow* parent);

    wxStaticText* title;
    wxTextCtrl* description;
    wxBoxSizer* body;
};

// Where the two "Regular expression examples" links lead: an online regular-expression tester.
inline constexpr const char* kRegexTesterAddress = "https://regex101.com/";

} // namespace quillmarsh
