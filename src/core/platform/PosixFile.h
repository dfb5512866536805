#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace quillmarsh {

// The error of a failed system call on a path: what names the call, error is the errno value.
std::filesystem::filesystem_error systemError(const char* what, const std::filesystem::path& path, int error);

// Throws systemError for the error given (an errno value or an error code), by default the current errno.
[[noreturn]] void throwSystemError(const char* what, const std::filesystem::path& path, int error);
[[noreturn]] void throwSystemError(const char* what, const std::filesystem::path& path,
                                   std::error_code error);
[[noreturn]] void throwSystemError(const char* what, const std::filesystem::path& path);

// Repeats a system call for as long as a signal interrupts it (a result of -1 with errno EINTR).
template <class Call> auto retryOnInterrupt(Call call) {
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}

// An open file descriptor, closed when it goes out of scope. Every file the engine opens without a stream
// goes through here, so that each open is close-on-exec and every read and write retries after a signal.
class FileHandle {
  public:
    // open(2) with O_CLOEXEC added; throws naming the path when it fails.
    FileHandle(const std::filesystem::path& path, int flags, unsigned mode = 0);
    // Takes over a descriptor opened elsewhere; path names it in errors.
    static FileHandle adopt(int fd, std::filesystem::path path);
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Reads up to length bytes; fewer only at the end of the file.
    std::size_t read(void* data, std::size_t length);
    // The same at an offset, leaving the file position alone.
    std::size_t readAt(void* data, std::size_t length, std::uint64_t offset) const;
    // Writes every byte or throws.
    void writeAll(const void* data, std::size_t length);
    // The same at an offset, leaving the file position alone.
    void writeAllAt(const void* data, std::size_t length, std::uint64_t offset) const;
    void sync();
    // Closes now and reports a failed close, which may carry a delayed write error.
    void close();

  private:
    FileHandle() = default;
    void truncateUnlessEmpty();

    std::filesystem::path path_;
    int fd_ = -1;
};

// Renames from onto to, replacing what is at to (rename(2)); throws naming both paths.
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames from to to only when nothing exists at to; throws (file_exists when something does).
void renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives the file at from (a link itself, not its target) the second name to, which must not exist
// (link(2)); throws naming both paths (file_exists when something has the name).
void linkFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The process's umask. Read from /proc: asking umask() would change it for a moment under the feet of
// other threads. It is read once, at the first call: our programs never change their umask, and a job
// asks for it once per result.
unsigned currentUmask();

// Makes the folder's entries durable (fsync of the folder).
void syncFolder(const std::filesystem::path& folder);

} // namespace quillmarsh
