#include "app/VerifyChooser.h"

#include "settings/Pickers.h"

#include <wx/arrstr.h>
#include <wx/msgdlg.h>

namespace quillmarsh {

namespace {

std::filesystem::path pathOf(const wxString& text) {
    return std::filesystem::path(std::string(text.fn_str()));
}

} // namespace

std::vector<std::filesystem::path> chooseFilesOrFolderToVerify(wxWindow* parent) {
    wxMessageDialog kind(parent,
                         _("Choose encrypted files, or a folder whose encrypted files are all checked.\n"
                           "Nothing is written: the files stay exactly as they are."),
                         _("Verify files"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
    kind.SetYesNoCancelLabels(_("&Files..."), _("F&older..."), _("Cancel"));
    const int answer = kind.ShowModal();
    std::vector<std::filesystem::path> chosen;
    if (answer == wxID_YES) {
        FilePicker files(parent, _("Verify files"), wxEmptyString, wxEmptyString,
                         wxFileSelectorDefaultWildcardStr, wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
        if (files.ShowModal() == wxID_OK) {
            wxArrayString paths;
            files.GetPaths(paths);
            for (const wxString& path : paths) {
                chosen.push_back(pathOf(path));
            }
        }
    } else if (answer == wxID_NO) {
        FolderPicker folder(parent, _("Verify the files in a folder"), wxEmptyString, wxDD_DIR_MUST_EXIST);
        if (folder.ShowModal() == wxID_OK) {
            chosen.push_back(pathOf(folder.GetPath()));
        }
    }
    return chosen;
}

} // namespace quillmarsh
