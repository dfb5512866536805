#pragma once

#include <string>

namespace quillmarsh {

// The log file used when the configured one cannot be written: "aeslog.txt" in the system's
// temporary folder.
std::string defaultLogPath();

// Checks that the log file can be opened for appending (creating it, never truncating it). When it
// cannot, or its name holds a '%' (which the log library would read as a placeholder), the path
// becomes defaultLogPath() and the function returns true. A file that is empty after
// the check is removed again, so the check leaves no empty file behind.
bool checkLogPath(std::string& path);

// Checks that the text reader can be opened for reading; when it cannot (a folder cannot either), the
// path becomes the platform's default reader and the function returns true.
bool checkReaderPath(std::string& path);

} // namespace quillmarsh
