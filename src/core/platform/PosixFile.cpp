#include "platform/PosixFile.h"

#include "platform/FaultInjection.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quillmarsh {

namespace fs = std::filesystem;

fs::filesystem_error systemError(const char* what, const fs::path& path, int error) {
    return fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

void throwSystemError(const char* what, const fs::path& path, int error) {
    throw systemError(what, path, error);
}

void throwSystemError(const char* what, const fs::path& path, std::error_code error) {
    throw fs::filesystem_error(what, path, error);
}

void throwSystemError(const char* what, const fs::path& path) {
    throwSystemError(what, path, errno);
}

namespace {

// Repeats a partial read until length bytes came or the file ended. step(bytes, count, done) reads at
// most count bytes into bytes, done being what earlier steps read.
template <class Step>
std::size_t readRepeatedly(void* data, std::size_t length, const fs::path& path, Step step) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < length) {
        ssize_t got = retryOnInterrupt([&] { return step(bytes + done, length - done, done); });
        if (got < 0) {
            throwSystemError("read", path);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Repeats a partial write until all length bytes are written; step as for readRepeatedly.
template <class Step>
void writeRepeatedly(const void* data, std::size_t length, const fs::path& path, Step step) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < length) {
        ssize_t written = retryOnInterrupt([&] { return step(bytes + done, length - done, done); });
        if (written < 0) {
            throwSystemError("write", path);
        }
        done += static_cast<std::size_t>(written);
    }
}

} // namespace

FileHandle::FileHandle(const fs::path& path, int flags, unsigned mode)
    : path_(path), fd_(::open(path.c_str(), (flags & ~O_TRUNC) | O_CLOEXEC, static_cast<mode_t>(mode))) {
    if (fd_ < 0) {
        throwSystemError("open", path);
    }
    if (flags & O_TRUNC) {
        truncateUnlessEmpty();
    }
}

FileHandle FileHandle::adopt(int fd, fs::path path) {
    FileHandle handle;
    handle.path_ = std::move(path);
    handle.fd_ = fd;
    return handle;
}

// ext4 takes any truncation to zero, even of an empty file, as a program rewriting a file in place, and
// then starts writing the file out the moment it is closed: one small device request per file from the
// thread that closes it, instead of the batched write when the job flushes. The files we open for writing
// are mostly temporaries we just created empty, so we cut only when there is something to cut.
void FileHandle::truncateUnlessEmpty() {
    // The constructor throws, so the destructor will not close the file.
    const auto fail = [this](const char* what) {
        const int error = errno;
        ::close(std::exchange(fd_, -1));
        throwSystemError(what, path_, error);
    };
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        fail("fstat");
    }
    if (S_ISREG(status.st_mode) && status.st_size != 0 &&
        retryOnInterrupt([&] { return ::ftruncate(fd_, 0); }) != 0) {
        fail("ftruncate");
    }
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::size_t FileHandle::read(void* data, std::size_t length) {
    return readRepeatedly(data, length, path_, [&](std::uint8_t* bytes, std::size_t count, std::size_t) {
        return ::read(fd_, bytes, count);
    });
}

std::size_t FileHandle::readAt(void* data, std::size_t length, std::uint64_t offset) const {
    return readRepeatedly(data, length, path_, [&](std::uint8_t* bytes, std::size_t count, std::size_t done) {
        return ::pread(fd_, bytes, count, static_cast<off_t>(offset + done));
    });
}

void FileHandle::writeAll(const void* data, std::size_t length) {
    beforeFileStep(FileStep::Write, path_);
    writeRepeatedly(data, length, path_, [&](const std::uint8_t* bytes, std::size_t count, std::size_t) {
        return ::write(fd_, bytes, count);
    });
}

void FileHandle::writeAllAt(const void* data, std::size_t length, std::uint64_t offset) const {
    beforeFileStep(FileStep::Write, path_);
    writeRepeatedly(data, length, path_, [&](const std::uint8_t* bytes, std::size_t count, std::size_t done) {
        return ::pwrite(fd_, bytes, count, static_cast<off_t>(offset + done));
    });
}

void FileHandle::sync() {
    if (::fsync(fd_) != 0) {
        throwSystemError("fsync", path_);
    }
}

void FileHandle::close() {
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0) {
        throwSystemError("close", path_);
    }
}

void renameFile(const fs::path& from, const fs::path& to) {
    beforeFileStep(FileStep::Rename, to);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw fs::filesystem_error("rename", from, to, std::error_code(errno, std::generic_category()));
    }
}

void renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    beforeFileStep(FileStep::Rename, to);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        throw fs::filesystem_error("rename", from, to, std::error_code(errno, std::generic_category()));
    }
    // A file system without the flag: a hard link refuses an existing name as well, then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) {
        throw fs::filesystem_error("rename", from, to, std::error_code(errno, std::generic_category()));
    }
    if (::unlink(from.c_str()) != 0) {
        int error = errno;
        ::unlink(to.c_str());
        throw fs::filesystem_error("rename", from, to, std::error_code(error, std::generic_category()));
    }
}

void linkFile(const fs::path& from, const fs::path& to) {
    beforeFileStep(FileStep::Link, to);
    if (::link(from.c_str(), to.c_str()) != 0) {
        throw fs::filesystem_error("link", from, to, std::error_code(errno, std::generic_category()));
    }
}

namespace {

unsigned readUmask() {
    unsigned mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            mask = static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
            break;
        }
    }
    return mask;
}

} // namespace

unsigned currentUmask() {
    static const unsigned mask = readUmask();
    return mask;
}

void syncFolder(const fs::path& folder) {
    FileHandle handle(folder.empty() ? fs::path(".") : folder, O_RDONLY | O_DIRECTORY);
    handle.sync();
    handle.close();
}

} // namespace quillmarsh
