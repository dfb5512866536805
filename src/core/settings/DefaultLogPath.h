#pragma once

#include <filesystem>
#include <string>

namespace quillmarsh {

// The user's own folder for the activity log: "quillmarsh" in the XDG state folder ($XDG_STATE_HOME when
// it is an absolute path, else ~/.local/state). Nothing is created here; the log makes the folder, owner
// only, when it first writes.
std::filesystem::path defaultLogFolder();

// "aeslog.txt" in defaultLogFolder(): the log file of the factory settings, and the one used when the
// configured log cannot be written.
std::string defaultLogPath();

} // namespace quillmarsh
