#include "platform/SystemPaths.h"

#include <filesystem>

namespace quillmarsh {

std::string systemTempFolder() {
    std::error_code ec;
    std::string folder = std::filesystem::temp_directory_path(ec).string();
    if (ec || folder.empty()) {
        folder = "/tmp";
    }
    if (folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

std::string defaultTextReader() {
    return "/usr/bin/xdg-open";
}

} // namespace quillmarsh
