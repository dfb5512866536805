#pragma once

#include <filesystem>
#include <vector>

class wxWindow;

namespace quillmarsh {

// Asks which files or folder to verify. GTK's chooser takes either files or folders, never both, so a
// small box asks first ("Files..." or "Folder..."), then the file chooser (several files) or the folder
// chooser opens. Empty when the user cancelled either.
std::vector<std::filesystem::path> chooseFilesOrFolderToVerify(wxWindow* parent);

} // namespace quillmarsh
