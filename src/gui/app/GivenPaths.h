#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillmarsh {

// The paths on the window program's command line ("quillmarsh PATH..."), made absolute against the
// folder the program started in (the current folder when called), in their order.
std::vector<std::filesystem::path> givenPaths(const std::vector<std::string>& arguments);

// One line per given path that does not exist or cannot be read, with the reason; empty when every
// path can be worked on.
std::string unreadablePathLines(const std::vector<std::filesystem::path>& paths);

} // namespace quillmarsh
