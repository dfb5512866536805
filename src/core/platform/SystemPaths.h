#pragma once

#include <string>

namespace quillmarsh {

// The system's temporary folder as the operating system names it, with a trailing separator.
std::string systemTempFolder();

// The program that shows text files when the settings name none that works.
std::string defaultTextReader();

} // namespace quillmarsh
