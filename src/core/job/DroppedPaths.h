#pragma once

#include <filesystem>
#include <vector>

namespace quillmarsh {

// The path made absolute against the current folder without resolving links: "." components and
// repeated or trailing separators go, ".." stays (a link before it decides where it leads). An empty
// path, or one whose folder cannot be found out, stays as it is.
std::filesystem::path absoluteLexically(const std::filesystem::path& path);

// Every dropped path made absolute, so that a bare name has a folder and the log names full paths.
std::vector<std::filesystem::path> absoluteDroppedPaths(const std::vector<std::filesystem::path>& dropped);

} // namespace quillmarsh
