#include "platform/FileIdentity.h"

#include "platform/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quillmarsh {

namespace {

// The same numbering as FileStatus's snapshots, so that identities from both compare.
FileIdentity identityFrom(const struct statx& sx) {
    return {(static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor, sx.stx_ino};
}

bool absent(int error) {
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

std::optional<FileIdentity> identityAt(const std::filesystem::path& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO, &sx) == 0) {
        return identityFrom(sx);
    }
    if (!absent(errno)) {
        throwSystemError("status", path);
    }
    // A link that leads nowhere is still a file with a name.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO, &sx) == 0) {
        return identityFrom(sx);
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
    return identityFrom(sx);
}

std::optional<EntryPlace> entryPlaceOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    struct statx sx {};
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_INO, &sx) != 0) {
        return std::nullopt;
    }
    return EntryPlace{identityFrom(sx), path.filename().native()};
}

} // namespace quillmarsh
