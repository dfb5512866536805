#include "settings/DefaultLogPath.h"

#include "platform/SystemPaths.h"

namespace quillmarsh {

std::filesystem::path defaultLogFolder() {
    return userStateFolder() / "quillmarsh";
}

std::string defaultLogPath() {
    return (defaultLogFolder() / "aeslog.txt").string();
}

} // namespace quillmarsh
