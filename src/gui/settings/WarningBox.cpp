#include "settings/WarningBox.h"

#include <wx/msgdlg.h>

namespace quillmarsh {

void showSettingWarning(wxWindow* parent, const wxString& text) {
    wxMessageBox(text, _("WARNING"), wxOK | wxICON_EXCLAMATION, parent);
}

} // namespace quillmarsh
