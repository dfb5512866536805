#include "settings/ChoiceTransfer.h"

#include <wx/choice.h>

namespace quillmarsh {

void showName(wxChoice* choice, const std::string& name) {
    choice->SetSelection(choice->FindString(wxString::FromUTF8(name), true));
}

void storeName(const wxChoice* choice, std::string& name) {
    if (choice->GetSelection() != wxNOT_FOUND) {
        name = choice->GetStringSelection().utf8_string();
    }
}

} // namespace quillmarsh
