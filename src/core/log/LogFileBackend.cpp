#include "log/LogFileBackend.h"

#include "settings/DefaultLogPath.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

// Makes the missing folders of path, each readable by its owner only.
void makePrivateFolders(const fs::path& folder) {
    if (folder.empty() || fs::exists(folder)) {
        return;
    }
    makePrivateFolders(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throwSystemError("create folder", folder);
    }
}

} // namespace

LogFileBackend::LogFileBackend(std::string name, Start start)
    : fileName(std::move(name)), firstOpenDone(start == Start::Append) {}

FileHandle LogFileBackend::openFile() {
    const fs::path path(fileName);
    // O_NONBLOCK: a pipe planted under the name fails at once instead of waiting for a reader.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK;
    if (::access(path.parent_path().c_str(), F_OK) != 0 && path.parent_path() == defaultLogFolder()) {
        makePrivateFolders(path.parent_path());
    }
    FileHandle handle(path, flags, 0600);
    struct stat info {};
    if (::fstat(handle.fd(), &info) != 0) {
        throwSystemError("status", path);
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::runtime_error("The log '" + fileName + "' is not a regular file");
    }
    if (info.st_uid != ::geteuid()) {
        throw std::runtime_error("The log '" + fileName + "' belongs to another user");
    }
    if (!firstOpenDone) {
        if (::ftruncate(handle.fd(), 0) != 0) {
            throwSystemError("truncate", path);
        }
        firstOpenDone = true;
    }
    return handle;
}

void LogFileBackend::consume(const boost::log::record_view&, const string_type& text) {
    try {
        if (!file) {
            file.emplace(openFile());
        }
        file->writeAll(text.data(), text.size());
        if (text.empty() || text.back() != '\n') {
            file->writeAll("\n", 1);
        }
    } catch (const std::exception& error) {
        file.reset();
        throw std::runtime_error("Unable to write the log file '" + fileName + "': " + error.what());
    }
}

} // namespace quillmarsh
