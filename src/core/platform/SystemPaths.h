#pragma once

#include <filesystem>
#include <string>

namespace quillmarsh {

// The system's temporary folder as the operating system names it, with a trailing separator.
std::string systemTempFolder();

// The user's home folder: $HOME, else the home of the user in the password database, else "/".
std::filesystem::path homeFolder();

// Where the user's programs keep state that outlives a run (logs, for example): $XDG_STATE_HOME when it
// is an absolute path, else ~/.local/state.
std::filesystem::path userStateFolder();

// The program that shows text files when the settings name none that works.
std::string defaultTextReader();

} // namespace quillmarsh
