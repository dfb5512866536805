#include "settings/PathChecks.h"

#include "platform/PosixFile.h"
#include "platform/SystemPaths.h"
#include "settings/DefaultLogPath.h"

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmarsh {

namespace {

// Whether the log could write to path: a regular file of this user's that opens for appending, never
// through a link. A file the check had to create is removed again; one that was there stays as it was.
bool logFileUsable(const std::string& path) {
    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK;
    std::optional<FileHandle> file;
    bool created = false;
    try {
        try {
            file.emplace(path, flags);
        } catch (const std::filesystem::filesystem_error& error) {
            if (error.code() != std::errc::no_such_file_or_directory) {
                return false;
            }
            file.emplace(path, flags | O_CREAT | O_EXCL, 0600);
            created = true;
        }
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    struct stat status {};
    const bool usable =
        ::fstat(file->fd(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
    file.reset();
    if (created) {
        ::unlink(path.c_str());
    }
    return usable;
}

// Whether the reader can be opened for reading and is not a folder.
bool readerUsable(const std::string& path) {
    try {
        FileHandle file(path, O_RDONLY | O_NONBLOCK);
        struct stat status {};
        return ::fstat(file.fd(), &status) == 0 && !S_ISDIR(status.st_mode);
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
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
    if (path.empty() || !readerUsable(path)) {
        path = defaultTextReader();
        return true;
    }
    return false;
}

} // namespace quillmarsh
