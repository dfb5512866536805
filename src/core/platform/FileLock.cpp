#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace quillmarsh {

FileLock FileLock::take(const std::filesystem::path& path, Kind kind) {
    FileLock lock;
    if (!lock.ticket.granted()) {
        return lock;
    }
    try {
        lock.file.emplace(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        lock.snapshot = readFileStatus(lock.file->fd(), path).snapshot;
    } catch (const std::filesystem::filesystem_error&) {
        lock.file.reset();
        lock.snapshot.reset();
        return lock;
    }
    const int operation = (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (retryOnInterrupt([&] { return ::flock(lock.file->fd(), operation); }) == 0) {
        lock.result = Outcome::Held;
        return lock;
    }
    // Anything but a lock of another open description (a file system that does not lock, no memory for
    // locks) leaves the file unlocked rather than refused.
    lock.result = errno == EWOULDBLOCK ? Outcome::HeldByOther : Outcome::NotPossible;
    lock.file.reset();
    return lock;
}

} // namespace quillmarsh
