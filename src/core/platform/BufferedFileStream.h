#pragma once

#include "platform/PosixFile.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <system_error>

namespace quillmarsh {

// Stream buffer size of every file the engine streams through.
inline constexpr std::size_t kStreamBufferSize = 2 * 1024 * 1024;

// A binary input file with its own large stream buffer. Opening failure throws
// std::filesystem::filesystem_error naming the path.
class BufferedInputFile {
  public:
    explicit BufferedInputFile(const std::filesystem::path& path, std::size_t bufferSize = kStreamBufferSize);
    // The same on the file an open handle holds (not on whatever has its name now): the stream opens it
    // anew through /proc/self/fd, so a file checked when it was opened stays the file read. Without /proc
    // the stream opens the handle's path.
    explicit BufferedInputFile(const FileHandle& file, std::size_t bufferSize = kStreamBufferSize);

    std::ifstream& stream() { return stream_; }

  private:
    void open(const std::filesystem::path& path, std::size_t bufferSize);

    std::unique_ptr<char[]> buffer_; // outlives stream_, which uses it
    std::ifstream stream_;
};

// The stream buffer of BufferedOutputFile: every write, whatever its size, is gathered in the buffer and
// reaches the file a whole buffer at a time. (The standard file buffer sends each write of a kilobyte or
// more straight to the system, which turns the small pieces a cipher or compression chain hands on into
// hundreds of thousands of system calls per gigabyte.)
class FileWriteBuffer : public std::streambuf {
  public:
    FileWriteBuffer(FileHandle file, std::size_t size);
    ~FileWriteBuffer() override;
    FileWriteBuffer(const FileWriteBuffer&) = delete;
    FileWriteBuffer& operator=(const FileWriteBuffer&) = delete;

    // Writes what is buffered and closes the file; false when anything could not be written.
    bool close();
    // The first write or close error, as an error code (empty while there was none).
    std::error_code lastError() const { return error_; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize n) override;
    int sync() override;

  private:
    bool writeAll(const char* data, std::size_t n);
    bool drain();

    std::optional<FileHandle> file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_;
    std::error_code error_;
};

// A binary output file with its own large buffer, opened with std::ios::trunc or std::ios::app
// (created with mode 0666 less the umask when it does not exist).
class BufferedOutputFile {
  public:
    BufferedOutputFile(const std::filesystem::path& path, std::ios::openmode mode,
                       std::size_t bufferSize = kStreamBufferSize);

    std::ostream& stream() { return stream_; }

    // Flushes and closes; a write or close that did not complete throws std::filesystem::filesystem_error.
    void close();

  private:
    std::filesystem::path path_;
    std::unique_ptr<FileWriteBuffer> buffer_;
    std::ostream stream_;
};

} // namespace quillmarsh
