#include "app/GivenPaths.h"

#include "job/DroppedPaths.h"
#include "platform/PathCheck.h"

namespace quillmarsh {

std::vector<std::filesystem::path> givenPaths(const std::vector<std::string>& arguments) {
    std::vector<std::filesystem::path> paths;
    paths.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        paths.emplace_back(argument);
    }
    return absoluteDroppedPaths(paths);
}

std::string unreadablePathLines(const std::vector<std::filesystem::path>& paths) {
    std::string lines;
    for (const auto& path : paths) {
        if (auto reason = unreadableReason(path.string())) {
            lines += path.string() + ": " + *reason + "\n";
        }
    }
    return lines;
}

} // namespace quillmarsh
