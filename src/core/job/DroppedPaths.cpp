#include "job/DroppedPaths.h"

#include <system_error>

namespace quillmarsh {

namespace fs = std::filesystem;

fs::path absoluteLexically(const fs::path& path) {
    if (path.empty()) {
        return path;
    }
    fs::path full = path;
    if (!path.is_absolute()) {
        std::error_code error;
        fs::path current = fs::current_path(error);
        if (error) {
            return path;
        }
        full = current / path;
    }
    fs::path clean = full.root_path();
    for (const fs::path& part : full.relative_path()) {
        if (!part.empty() && part != ".") {
            clean /= part;
        }
    }
    return clean;
}

std::vector<fs::path> absoluteDroppedPaths(const std::vector<fs::path>& dropped) {
    std::vector<fs::path> paths;
    paths.reserve(dropped.size());
    for (const fs::path& path : dropped) {
        paths.push_back(absoluteLexically(path));
    }
    return paths;
}

} // namespace quillmarsh
