#include "platform/RangeCopy.h"

#include "platform/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace quillmarsh {

namespace {

[[noreturn]] void throwEndedEarly(const std::filesystem::path& path) {
    throw std::runtime_error("Unable to read " + narrow(pathText(path)));
}

// The same copy through a buffer, for file systems where the kernel cannot copy between the two files.
std::uint64_t copyThroughBuffer(const FileHandle& from, std::uint64_t fromOffset, const FileHandle& to,
                                std::uint64_t toOffset, std::uint64_t length) {
    constexpr std::size_t kBuffer = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    std::uint64_t done = 0;
    while (done < length) {
        auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBuffer, length - done));
        const std::size_t got = from.readAt(buffer.get(), want, fromOffset + done);
        to.writeAllAt(buffer.get(), got, toOffset + done);
        done += got;
        if (got < want) {
            break;
        }
    }
    return done;
}

// True when copy_file_range cannot copy between these two files at all (another file system, a file
// system without it), so the copy goes through a buffer instead.
bool kernelCannotCopy(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

} // namespace

void copyRange(const FileHandle& from, std::uint64_t fromOffset, const FileHandle& to, std::uint64_t toOffset,
               std::uint64_t length, std::uint64_t step,
               const std::function<void(std::uint64_t)>& afterStep) {
    bool kernelCopy = true;
    std::uint64_t done = 0;
    while (done < length) {
        const std::uint64_t want = std::min(step, length - done);
        std::uint64_t got = 0;
        if (kernelCopy) {
            auto in = static_cast<loff_t>(fromOffset + done);
            auto out = static_cast<loff_t>(toOffset + done);
            while (got < want) {
                ssize_t n = retryOnInterrupt(
                    [&] { return ::copy_file_range(from.fd(), &in, to.fd(), &out, want - got, 0); });
                if (n < 0 && got == 0 && kernelCannotCopy(errno)) {
                    kernelCopy = false;
                    break;
                }
                if (n < 0) {
                    throwSystemError("copy_file_range", to.path());
                }
                if (n == 0) {
                    break;
                }
                got += static_cast<std::uint64_t>(n);
            }
        }
        if (!kernelCopy) {
            got = copyThroughBuffer(from, fromOffset + done, to, toOffset + done, want);
        }
        if (got < want) {
            throwEndedEarly(from.path());
        }
        done += got;
        afterStep(got);
    }
}

} // namespace quillmarsh
