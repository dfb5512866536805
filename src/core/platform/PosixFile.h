#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace quillmarsh {

// Throws std::filesystem::filesystem_error for a failed system call: what names the call, error is the
// errno value (by default the current one).
[[noreturn]] void throwSystemError(const char* what, const std::filesystem::path& path, int error);
[[noreturn]] void throwSystemError(const char* what, const std::filesystem::path& path);

// An open file descriptor, closed when it goes out of scope. Every file the engine opens without a stream
// goes through here, so that each open is close-on-exec and every read and write retries after a signal.
class FileHandle {
  public:
    // open(2) with O_CLOEXEC added; throws naming the path when it fails.
    FileHandle(const std::filesystem::path& path, int flags, unsigned mode = 0);
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Reads up to length bytes; fewer only at the end of the file.
    std::size_t read(void* data, std::size_t length);
    // Writes every byte or throws.
    void writeAll(const void* data, std::size_t length);
    void sync();
    // Closes now and reports a failed close, which may carry a delayed write error.
    void close();

  private:
    std::filesystem::path path_;
    int fd_ = -1;
};

// Renames from onto to, replacing what is at to (rename(2)); throws naming both paths.
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames from to to only when nothing exists at to; throws (file_exists when something does).
void renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The process's umask. Read from /proc: asking umask() would change it for a moment under the feet of
// other threads.
unsigned currentUmask();

// Makes the folder's entries durable (fsync of the folder).
void syncFolder(const std::filesystem::path& folder);

} // namespace quillmarsh
