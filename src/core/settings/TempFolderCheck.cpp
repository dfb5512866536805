#include "settings/TempFolderCheck.h"

#include "platform/SystemPaths.h"
#include "platform/TemporaryFile.h"

#include <filesystem>
#include <system_error>

namespace quillmarsh {

namespace {

bool canCreateFileIn(const std::string& folder) {
    try {
        const std::filesystem::path probe =
            createTemporaryFile(std::filesystem::path(folder), kInsideReference).path;
        std::error_code ignored;
        std::filesystem::remove(probe, ignored);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool checkTempFolder(std::string& folder) {
    if (folder.empty() || canCreateFileIn(folder)) {
        return false;
    }
    folder = systemTempFolder();
    return true;
}

std::string folderPickerStart(std::string_view folder) {
    std::string start(folder);
    while (start.size() > 1 && start.back() == '/') {
        start.pop_back();
    }
    return start;
}

} // namespace quillmarsh
