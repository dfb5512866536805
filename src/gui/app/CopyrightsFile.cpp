#include "app/CopyrightsFile.h"

namespace quillmarsh {

std::filesystem::path copyrightsFile(const std::filesystem::path& programFolder) {
    const std::filesystem::path beside = programFolder / "copyrights.txt";
    std::error_code ignored;
    if (std::filesystem::is_regular_file(beside, ignored)) {
        return beside;
    }
    return (programFolder.parent_path() / "share" / "quillmarsh" / "copyrights.txt").lexically_normal();
}

} // namespace quillmarsh
