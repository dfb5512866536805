#pragma once

#include <filesystem>

namespace quillmarsh {

// Where "copyrights.txt" is for a program in programFolder: next to the program (the build tree), or
// else in the installed data folder, <prefix>/share/quillmarsh beside <prefix>/bin.
std::filesystem::path copyrightsFile(const std::filesystem::path& programFolder);

} // namespace quillmarsh
