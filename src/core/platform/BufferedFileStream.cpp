#include "platform/BufferedFileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>

namespace quillmarsh {

BufferedInputFile::BufferedInputFile(const std::filesystem::path& path, std::size_t bufferSize) {
    open(path, bufferSize);
}

BufferedInputFile::BufferedInputFile(const FileHandle& file, std::size_t bufferSize) {
    const std::filesystem::path held = "/proc/self/fd/" + std::to_string(file.fd());
    std::error_code error;
    open(std::filesystem::exists(held, error) ? held : file.path(), bufferSize);
}

void BufferedInputFile::open(const std::filesystem::path& path, std::size_t bufferSize) {
    buffer_.reset(new char[bufferSize]);
    // The buffer must be installed before the file is opened to take effect.
    stream_.rdbuf()->pubsetbuf(buffer_.get(), static_cast<std::streamsize>(bufferSize));
    errno = 0;
    stream_.open(path, std::ios::in | std::ios::binary);
    if (!stream_.is_open()) {
        throwSystemError("open", path, errno != 0 ? errno : EIO);
    }
}

FileWriteBuffer::FileWriteBuffer(FileHandle file, std::size_t size)
    : file_(std::move(file)), buffer_(new char[size]), size_(size) {
    setp(buffer_.get(), buffer_.get() + size_);
}

FileWriteBuffer::~FileWriteBuffer() {
    close();
}

bool FileWriteBuffer::writeAll(const char* data, std::size_t n) {
    try {
        file_->writeAll(data, n);
        return true;
    } catch (const std::filesystem::filesystem_error& error) {
        error_ = error.code();
        return false;
    }
}

bool FileWriteBuffer::drain() {
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.get(), buffer_.get() + size_);
    return !error_ && writeAll(buffer_.get(), pending);
}

FileWriteBuffer::int_type FileWriteBuffer::overflow(int_type c) {
    if (!file_ || !drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FileWriteBuffer::xsputn(const char* data, std::streamsize n) {
    if (!file_ || error_) {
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
    return file_ && drain() ? 0 : -1;
}

bool FileWriteBuffer::close() {
    if (!file_) {
        return !error_;
    }
    bool ok = drain();
    try {
        file_->close();
    } catch (const std::filesystem::filesystem_error& error) {
        if (ok) {
            error_ = error.code();
            ok = false;
        }
    }
    file_.reset();
    return ok;
}

BufferedOutputFile::BufferedOutputFile(const std::filesystem::path& path, std::ios::openmode mode,
                                       std::size_t bufferSize)
    : path_(path), stream_(nullptr) {
    const int flags = O_WRONLY | O_CREAT | ((mode & std::ios::app) ? O_APPEND : O_TRUNC);
    buffer_ = std::make_unique<FileWriteBuffer>(FileHandle(path, flags, 0666), bufferSize);
    stream_.rdbuf(buffer_.get());
}

void BufferedOutputFile::close() {
    stream_.flush();
    const bool written = stream_.good();
    if (!buffer_->close() || !written) {
        const std::error_code error =
            buffer_->lastError() ? buffer_->lastError() : std::make_error_code(std::errc::io_error);
        throwSystemError("write", path_, error);
    }
}

} // namespace quillmarsh
