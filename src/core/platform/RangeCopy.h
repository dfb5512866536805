#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace quillmarsh {

// A file opened for reading or writing, closed when it goes out of scope. Opening failure throws
// std::filesystem::filesystem_error naming the path.
class OpenFile {
  public:
    enum class Mode { Read, Write };
    OpenFile(const std::filesystem::path& path, Mode mode);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    int fd_;
};

// Copies length bytes from one file at one offset to another file at another offset, in steps of at most
// step bytes, calling afterStep with each step's byte count (it may throw to stop the copy). The kernel
// copies the pages itself where it can, without passing them through this process. A source that ends
// early throws std::runtime_error "Unable to read <source path>"; other failures throw
// std::filesystem::filesystem_error.
void copyRange(const OpenFile& from, std::uint64_t fromOffset, const OpenFile& to, std::uint64_t toOffset,
               std::uint64_t length, std::uint64_t step, const std::function<void(std::uint64_t)>& afterStep);

} // namespace quillmarsh
