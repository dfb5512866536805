#include "platform/BufferedFileStream.h"

#include <cerrno>
#include <system_error>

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

BufferedOutputFile::BufferedOutputFile(const std::filesystem::path& path, std::ios::openmode mode,
                                       std::size_t bufferSize)
    : path_(path), buffer_(new char[bufferSize]) {
    stream_.rdbuf()->pubsetbuf(buffer_.get(), static_cast<std::streamsize>(bufferSize));
    errno = 0;
    stream_.open(path, std::ios::out | std::ios::binary | mode);
    if (!stream_.is_open()) {
        throwStreamError("open", path);
    }
}

void BufferedOutputFile::close() {
    errno = 0;
    stream_.flush();
    bool written = stream_.good();
    stream_.close();
    if (!written || stream_.fail()) {
        throwStreamError("write", path_);
    }
}

} // namespace quillmarsh
