#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>

namespace quillmarsh {

// Stream buffer size of every file the engine streams through.
inline constexpr std::size_t kStreamBufferSize = 2 * 1024 * 1024;

// A binary input file with its own large stream buffer. Opening failure throws
// std::filesystem::filesystem_error naming the path.
class BufferedInputFile {
  public:
    explicit BufferedInputFile(const std::filesystem::path& path, std::size_t bufferSize = kStreamBufferSize);

    std::ifstream& stream() { return stream_; }

  private:
    std::unique_ptr<char[]> buffer_; // outlives stream_, which uses it
    std::ifstream stream_;
};

// A binary output file with its own large stream buffer, opened with std::ios::trunc or std::ios::app.
class BufferedOutputFile {
  public:
    BufferedOutputFile(const std::filesystem::path& path, std::ios::openmode mode,
                       std::size_t bufferSize = kStreamBufferSize);

    std::ofstream& stream() { return stream_; }

    // Flushes and closes; a write or close that did not complete throws std::filesystem::filesystem_error.
    void close();

  private:
    std::filesystem::path path_;
    std::unique_ptr<char[]> buffer_;
    std::ofstream stream_;
};

} // namespace quillmarsh
