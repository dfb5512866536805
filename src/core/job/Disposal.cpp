#include "job/Disposal.h"

#include "job/ErrorText.h"
#include "job/ProgressSink.h"
#include "job/SingleFile.h"
#include "job/TemporaryName.h"
#include "platform/FileStatus.h"
#include "platform/TextConversion.h"
#include "settings/Parameters.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kWipeBuffer = 2 * 1024 * 1024;
constexpr std::size_t kCopyBuffer = 2 * 1024 * 1024;

[[noreturn]] void throwErrno(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// An open file descriptor, closed at the end of its scope; close() reports a failed close.
class FileDescriptor {
  public:
    FileDescriptor(const fs::path& path, int flags)
        : path_(path), fd_(::open(path.c_str(), flags | O_CLOEXEC)) {
        if (fd_ < 0) {
            throwErrno("open", path);
        }
    }
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }

    void close() {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            throwErrno("close", path_);
        }
    }

  private:
    fs::path path_;
    int fd_;
};

void writeAll(int fd, const std::uint8_t* data, std::size_t length, const fs::path& path) {
    while (length > 0) {
        ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno("write", path);
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

// The mode the user's new files get: 0666 less the process's umask. The umask is read from /proc,
// since reading it through umask() would change it for a moment under the feet of other threads.
fs::perms newFileMode() {
    unsigned mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            mask = static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
            break;
        }
    }
    return static_cast<fs::perms>(0666u & ~mask);
}

void syncFolderOf(const fs::path& path) {
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    FileDescriptor fd(folder, O_RDONLY | O_DIRECTORY);
    if (::fsync(fd.get()) != 0) {
        throwErrno("fsync", folder);
    }
    fd.close();
}

// Copies a file onto destination on another file system: into an owner-only temporary beside
// destination, flushed, then renamed onto it, so destination is never seen half written. The
// temporary is removed when anything fails.
void copyAcrossFileSystems(const fs::path& from, const fs::path& destination) {
    TemporaryPath temporary = createTemporaryFile(destination, 1);
    try {
        FileDescriptor input(from, O_RDONLY);
        FileDescriptor output(temporary.path, O_WRONLY | O_NOFOLLOW);
        std::vector<std::uint8_t> buffer(kCopyBuffer);
        for (;;) {
            ssize_t got = ::read(input.get(), buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throwErrno("read", from);
            }
            if (got == 0) {
                break;
            }
            writeAll(output.get(), buffer.data(), static_cast<std::size_t>(got), temporary.path);
        }
        if (::fchmod(output.get(), static_cast<mode_t>(newFileMode())) != 0) {
            throwErrno("permissions", temporary.path);
        }
        if (::fsync(output.get()) != 0) {
            throwErrno("fsync", temporary.path);
        }
        output.close();
        fs::rename(temporary.path, destination);
        syncFolderOf(destination);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary.path, ignored);
        throw;
    }
}

} // namespace

void wipe(SingleFile& record, const fs::path& path, int passes) {
    const std::uint64_t size = fs::file_size(path);
    std::vector<std::uint8_t> buffer;
    std::mt19937 generator(std::random_device{}());
    for (int pass = 0; pass < passes; ++pass) {
        FileDescriptor file(path, O_RDWR);
        if (size > 0) {
            buffer.resize(kWipeBuffer);
            for (auto& byte : buffer) {
                byte = static_cast<std::uint8_t>(generator() >> 24);
            }
        }
        for (std::uint64_t offset = 0; offset < size;) {
            postProgress(record.progressTarget, 0.0, fs::path());
            throwIfStopRequested(record.progressTarget);
            std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kWipeBuffer, size - offset));
            writeAll(file.get(), buffer.data(), chunk, path);
            offset += chunk;
        }
        // Without this the passes could meet only in the page cache and never reach the disk.
        if (size > 0 && ::fdatasync(file.get()) != 0) {
            throwErrno("fdatasync", path);
        }
        file.close();
    }
    FileDescriptor truncated(path, O_WRONLY | O_TRUNC);
    truncated.close();
    record.addMessage(MessageKind::Info, L"Wiped " + pathText(path));
}

void dispose(SingleFile& record, bool forceNormal, bool wipeFirst, int passes) {
    try {
        std::error_code error;
        fs::file_status status = fs::status(record.path, error);
        if (status.type() == fs::file_type::not_found) {
            return;
        }
        if (error) {
            throw fs::filesystem_error("status", record.path, error);
        }
        if (forceNormal) {
            fs::permissions(record.path, fs::perms::owner_write, fs::perm_options::add);
        }
        if (wipeFirst) {
            wipe(record, record.path, passes);
        }
        fs::remove(record.path);
        record.addMessage(MessageKind::Info, L"Deleted " + pathText(record.path));
    } catch (...) {
        record.state = kStateFailed;
        record.addMessage(MessageKind::Error, L"Unable to delete " + pathText(record.path), 263);
        record.addMessage(MessageKind::Debug, currentErrorText(), 263);
        throw;
    }
}

void moveResult(SingleFile& result, const SingleFile& source, const fs::path& destination,
                bool keepSourceTime, bool wipeOnFallback) {
    try {
        std::error_code error;
        fs::rename(result.path, destination, error);
        if (error == std::errc::cross_device_link) {
            copyAcrossFileSystems(result.path, destination);
            dispose(result, false, wipeOnFallback, 0);
        } else if (error) {
            throw fs::filesystem_error("rename", result.path, destination, error);
        } else {
            fs::permissions(destination, newFileMode(), fs::perm_options::replace);
        }
        setLastWriteTime(destination, keepSourceTime ? source.lastWriteTime : currentTimeSeconds());
        result.setPath(destination, kOriginGiven);
        result.addMessage(MessageKind::Info, L"Moved to " + pathText(destination));
    } catch (...) {
        result.state = kStateFailed;
        result.addMessage(MessageKind::Error, L"Unable to move " + pathText(result.path), 262);
        result.addMessage(MessageKind::Debug, currentErrorText(), 262);
        throw;
    }
}

void flushFileSystem(const fs::path& path) {
    FileDescriptor fd(path, O_RDONLY | O_NONBLOCK); // never wait on a pipe someone named here
    if (::syncfs(fd.get()) == 0) {
        fd.close();
        return;
    }
    if (errno != ENOSYS && errno != EINVAL) {
        throwErrno("syncfs", path);
    }
    if (::fsync(fd.get()) != 0) {
        throwErrno("fsync", path);
    }
    fd.close();
    syncFolderOf(path);
}

void flushFileSystems(const std::vector<fs::path>& paths) {
    std::set<dev_t> done;
    for (const auto& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            throwErrno("stat", path);
        }
        if (done.insert(info.st_dev).second) {
            flushFileSystem(path);
        }
    }
}

void disposeWithSettings(SingleFile& record, const Parameters& settings) {
    dispose(record, settings.forceFileAttribToNorm, settings.turnOnWipingforTempFiles,
            settings.wipingPassCounter);
}

void disposeQuietly(SingleFile* record, const Parameters& settings) {
    if (record == nullptr) {
        return;
    }
    try {
        disposeWithSettings(*record, settings);
    } catch (const std::exception&) {
        // recorded by dispose
    }
}

} // namespace quillmarsh
