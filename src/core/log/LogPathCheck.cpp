#include "log/LogPathCheck.h"

#include "platform/SystemPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmarsh {

std::string defaultLogPath() {
    return systemTempFolder() + "aeslog.txt";
}

bool checkLogPath(std::string& path) {
    // The log library reads '%' in a file name as a placeholder and would write somewhere else.
    if (path.find('%') != std::string::npos) {
        path = defaultLogPath();
        return true;
    }
    int fd = path.empty()
                 ? -1
                 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        path = defaultLogPath();
        return true;
    }
    struct stat status {};
    const bool empty = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
    ::close(fd);
    if (empty) {
        ::unlink(path.c_str());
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
