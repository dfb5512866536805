#pragma once

#include "settings/DefaultLogPath.h"

#include <string>

namespace quillmarsh {

// Checks that the log could write to the file: a regular file of this user's that opens for appending
// (never through a symbolic link, never truncated by the check). When it cannot, the path becomes
// defaultLogPath() and the function returns true. The default itself is accepted as it is: its folder is
// made when the log first writes. A file the check had to create is removed again, so the check leaves
// nothing behind; a file that was there, even an empty one, stays.
bool checkLogPath(std::string& path);

// Checks that the text reader can be opened for reading; when it cannot (a folder cannot either), the
// path becomes the platform's default reader and the function returns true.
bool checkReaderPath(std::string& path);

} // namespace quillmarsh
