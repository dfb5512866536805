#include "platform/PathCheck.h"

#include "platform/PosixFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmarsh {

namespace {

std::optional<std::string> kindReason(const struct stat& status) {
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return "not a regular file or folder";
}

} // namespace

std::optional<std::string> unusableKindReason(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return kindReason(status);
}

std::optional<std::string> unreadableReason(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::strerror(errno);
    }
    // A pipe or a device is refused before it is opened: opening some of them already does something.
    if (auto reason = kindReason(status)) {
        return reason;
    }
    // Opening is the real test of reading; it takes nothing from the file.
    try {
        FileHandle file(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    } catch (const std::filesystem::filesystem_error& error) {
        return error.code().message();
    }
    if (S_ISDIR(status.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
        return std::strerror(errno);
    }
    return std::nullopt;
}

} // namespace quillmarsh
