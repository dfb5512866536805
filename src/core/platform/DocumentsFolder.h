#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillmarsh {

// The user's documents folder by the XDG rules: XDG_DOCUMENTS_DIR in user-dirs.dirs of
// $XDG_CONFIG_HOME (or ~/.config), else $HOME/Documents. Empty when HOME is not set, so callers
// fall back to the current directory. The folder may not exist yet.
std::filesystem::path documentsFolder();

// The value of XDG_DOCUMENTS_DIR in the text of a user-dirs.dirs file, with a leading "$HOME"
// replaced by home; nullopt when the file does not set it to "$HOME..." or an absolute path.
std::optional<std::filesystem::path> documentsDirFromUserDirs(std::string_view fileText,
                                                              const std::filesystem::path& home);

} // namespace quillmarsh
