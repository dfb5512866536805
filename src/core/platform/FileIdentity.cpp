#include "platform/FileIdentity.h"

#include "platform/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quillmarsh {

namespace {

std::uint64_t deviceNumber(std::uint64_t majorNumber, std::uint64_t minorNumber) {
    return (majorNumber << 32) | minorNumber;
}

bool absent(int error) {
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

std::optional<FileIdentity> identityAt(const std::filesystem::path& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO, &sx) == 0) {
        return identityOf(sx);
    }
    if (!absent(errno)) {
        throwSystemError("status", path);
    }
    // A link that leads nowhere is still a file with a name.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO, &sx) == 0) {
        return identityOf(sx);
    }
    if (!absent(errno)) {
        throwSystemError("status", path);
    }
    return std::nullopt;
}

FileIdentity identityOf(int fd, const std::filesystem::path& path) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO, &sx) != 0) {
        throwSystemError("status", path);
    }
    return identityOf(sx);
}

FileIdentity identityOf(const struct stat& status) {
    return {deviceNumber(major(status.st_dev), minor(status.st_dev)),
            static_cast<std::uint64_t>(status.st_ino)};
}

FileIdentity identityOf(const struct statx& status) {
    return {deviceNumber(status.stx_dev_major, status.stx_dev_minor), status.stx_ino};
}

std::optional<EntryPlace> entryPlaceOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    struct statx sx {};
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_INO, &sx) != 0) {
        return std::nullopt;
    }
    return EntryPlace{identityOf(sx), path.filename().native()};
}

} // namespace quillmarsh
