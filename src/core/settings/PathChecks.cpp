#include "settings/PathChecks.h"

#include "platform/SystemPaths.h"
#include "settings/DefaultLogPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmarsh {

namespace {

// Whether the log could write to path: a regular file of this user's that opens for appending, never
// through a link. A file the check had to create is removed again; one that was there stays as it was.
bool logFileUsable(const std::string& path) {
    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool created = false;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
        created = fd >= 0;
    }
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    const bool usable = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
    ::close(fd);
    if (created) {
        ::unlink(path.c_str());
    }
    return usable;
}

} // namespace

bool checkLogPath(std::string& path) {
    // The default needs no test: its folder is the user's own and is made when the log first writes.
    if (path == defaultLogPath()) {
        return false;
    }
    if (path.empty() || !logFileUsable(path)) {
        path = defaultLogPath();
        return true;
    }
    return false;
}

bool checkReaderPath(std::string& path) {
    bool readable = false;
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat status {};
        readable = ::fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
        ::close(fd);
    }
    if (!readable) {
        path = defaultTextReader();
        return true;
    }
    return false;
}

} // namespace quillmarsh
