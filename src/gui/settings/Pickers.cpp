#include "settings/Pickers.h"

namespace quillmarsh {

void FilePicker::SetPath(const wxString& path) {
    wxFileDialog::SetPath(path);
    givenPath = path;
}

wxString FilePicker::GetPath() const {
    const wxString chosen = wxFileDialog::GetPath();
    return chosen.empty() ? givenPath : chosen;
}

void FilePicker::GetPaths(wxArrayString& paths) const {
    wxFileDialog::GetPaths(paths);
    if (paths.empty() && !givenPath.empty()) {
        paths.push_back(givenPath);
    }
}

FolderPicker::FolderPicker(wxWindow* parent, const wxString& message, const wxString& start, long style)
    : wxDirDialog(parent, message, start, style) {
    m_path = start;
}

void FolderPicker::SetPath(const wxString& path) {
    wxDirDialog::SetPath(path);
    m_path = path;
}

} // namespace quillmarsh
