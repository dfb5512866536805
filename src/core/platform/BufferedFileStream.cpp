#include "platform/BufferedFileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace quillmarsh {

namespace {

[[noreturn]] void throwStreamError(const char* what, const std::filesystem::path& path) {
    int error = errno != 0 ? errno : EIO;
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

} // namespace

BufferedInputFile::BufferedInputFile(const std::filesystem::path& path, std::size_t bufferSize)
    : buffer_(new char[bufferSize]) {
    // The buffer must be installed before the file is opened to take effect.
    stream_.rdbuf()->pubsetbuf(buffer_.get(), static_cast<std::streamsize>(bufferSize));
    errno = 0;
    stream_.open(path, std::ios::in | std::ios::binary);
    if (!stream_.is_open()) {
        throwStreamError("open", path);
    }
}

FileWriteBuffer::FileWriteBuffer(int fd, std::size_t size) : fd_(fd), buffer_(new char[size]), size_(size) {
    setp(buffer_.get(), buffer_.get() + size_);
}

FileWriteBuffer::~FileWriteBuffer() {
    close();
}

bool FileWriteBuffer::writeAll(const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t written = ::write(fd_, data, n);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            return false;
        }
        data += written;
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FileWriteBuffer::drain() {
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.get(), buffer_.get() + size_);
    return error_ == 0 && writeAll(buffer_.get(), pending);
}

FileWriteBuffer::int_type FileWriteBuffer::overflow(int_type c) {
    if (fd_ < 0 || !drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FileWriteBuffer::xsputn(const char* data, std::streamsize n) {
    if (fd_ < 0 || error_ != 0) {
        return 0;
    }
    auto count = static_cast<std::size_t>(n);
    auto room = static_cast<std::size_t>(epptr() - pptr());
    if (count <= room) {
        std::memcpy(pptr(), data, count);
        pbump(static_cast<int>(count));
        return n;
    }
    // Fill the buffer up, write it, and keep going; only data larger than a whole buffer goes straight out.
    std::memcpy(pptr(), data, room);
    pbump(static_cast<int>(room));
    data += room;
    count -= room;
    if (!drain()) {
        return static_cast<std::streamsize>(room);
    }
    if (count >= size_) {
        return writeAll(data, count) ? n : static_cast<std::streamsize>(room);
    }
    std::memcpy(pptr(), data, count);
    pbump(static_cast<int>(count));
    return n;
}

int FileWriteBuffer::sync() {
    return fd_ >= 0 && drain() ? 0 : -1;
}

bool FileWriteBuffer::close() {
    if (fd_ < 0) {
        return error_ == 0;
    }
    bool ok = drain();
    if (::close(fd_) != 0 && ok) {
        error_ = errno;
        ok = false;
    }
    fd_ = -1;
    return ok;
}

BufferedOutputFile::BufferedOutputFile(const std::filesystem::path& path, std::ios::openmode mode,
                                       std::size_t bufferSize)
    : path_(path), stream_(nullptr) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | ((mode & std::ios::app) ? O_APPEND : O_TRUNC);
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        throwStreamError("open", path);
    }
    buffer_ = std::make_unique<FileWriteBuffer>(fd, bufferSize);
    stream_.rdbuf(buffer_.get());
}

void BufferedOutputFile::close() {
    stream_.flush();
    const bool written = stream_.good();
    if (!buffer_->close() || !written) {
        int error = buffer_->lastError() != 0 ? buffer_->lastError() : EIO;
        throw std::filesystem::filesystem_error("write", path_,
                                                std::error_code(error, std::generic_category()));
    }
}

} // namespace quillmarsh
