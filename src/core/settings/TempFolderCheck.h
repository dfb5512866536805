#pragma once

#include <string>
#include <string_view>

namespace quillmarsh {

// Checks that a file can be created in the temporary folder: a probe file with a random name is
// created there (exclusively, readable by the owner only) and removed again. An empty folder is
// accepted as it is: temporaries then go next to each processed file. When the probe fails the folder
// becomes the system's temporary folder and the function returns true.
bool checkTempFolder(std::string& folder);

// The folder a folder picker starts in for a typed temporary folder: trailing separators are dropped
// one by one, except that a folder made of separators only is the root "/".
std::string folderPickerStart(std::string_view folder);

} // namespace quillmarsh
