#include "platform/FileStatus.h"

#include "platform/FaultInjection.h"
#include "platform/PosixFile.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace quillmarsh {

namespace {

std::int64_t nanos(const struct statx_timestamp& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// statx of path from the folder or descriptor at, with flags; the status of a regular file.
FileStatus statusOf(int at, const char* name, int flags, const std::filesystem::path& path) {
    struct statx sx {};
    const unsigned mask =
        STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_INO | STATX_BTIME;
    if (statx(at, name, flags, mask, &sx) != 0) {
        throwSystemError("file_size", path);
    }
    if (!S_ISREG(sx.stx_mode)) {
        // Only regular files have a meaningful size; the standard query fails the same way.
        auto code = S_ISDIR(sx.stx_mode) ? std::make_error_code(std::errc::is_a_directory)
                                         : std::make_error_code(std::errc::not_supported);
        throwSystemError("file_size", path, code);
    }
    FileStatus status;
    status.size = sx.stx_size;
    status.lastWriteTime = sx.stx_mtime.tv_sec;
    status.creationTime = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    status.permissions = sx.stx_mode & 0777u;
    status.snapshot.size = sx.stx_size;
    status.snapshot.modifiedNanos = nanos(sx.stx_mtime);
    status.snapshot.changedNanos = nanos(sx.stx_ctime);
    const FileIdentity identity = identityOf(sx);
    status.snapshot.device = identity.device;
    status.snapshot.inode = identity.inode;
    return status;
}

} // namespace

FileStatus readFileStatus(const std::filesystem::path& path) {
    return statusOf(AT_FDCWD, path.c_str(), 0, path);
}

FileStatus readFileStatus(int fd, const std::filesystem::path& path) {
    return statusOf(fd, "", AT_EMPTY_PATH, path);
}

FileSnapshot readFileSnapshot(const std::filesystem::path& path) {
    return readFileStatus(path).snapshot;
}

FileHandle openRegularFile(const std::filesystem::path& path, const FileSnapshot* found) {
    beforeFileStep(FileStep::Open, path);
    FileHandle file(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct statx sx {};
    if (statx(file.fd(), "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO, &sx) != 0) {
        throwSystemError("statx", path);
    }
    if (!S_ISREG(sx.stx_mode)) {
        throw NotTheFileFound(path.string() + " is not a regular file");
    }
    if (found != nullptr && found->identity() != identityOf(sx)) {
        throw NotTheFileFound(path.string() + " is no longer the file the job found there");
    }
    // Reads of a regular file never wait anyway; the flag goes so that they behave as usual.
    if (::fcntl(file.fd(), F_SETFL, ::fcntl(file.fd(), F_GETFL) & ~O_NONBLOCK) != 0) {
        throwSystemError("fcntl", path);
    }
    return file;
}

void setLastWriteTime(const std::filesystem::path& path, std::int64_t seconds) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT; // leave the access time alone
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throwSystemError("last_write_time", path);
    }
}

std::int64_t currentTimeSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace quillmarsh
