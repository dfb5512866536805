#include "GivenFile.h"

#include <cerrno>
#include <cstring>

namespace quillmarsh::cli {

GivenFile lookAt(const std::string& path) {
    GivenFile file;
    if (::stat(path.c_str(), &file.status) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            file.problem = "does not exist";
        } else if (error == ENOTDIR) {
            file.problem = "does not exist (a part of its path is not a folder)";
        } else {
            file.problem = std::string("cannot be reached (") + std::strerror(error) + ")";
        }
    }
    return file;
}

std::optional<std::string> notARegularFile(const struct stat& status) {
    if (S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(status.st_mode)) {
        return "is a folder, not a file";
    }
    if (S_ISFIFO(status.st_mode)) {
        return "is a named pipe, not a file";
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return "is a device, not a file";
    }
    if (S_ISSOCK(status.st_mode)) {
        return "is a socket, not a file";
    }
    return "is not a regular file";
}

} // namespace quillmarsh::cli
