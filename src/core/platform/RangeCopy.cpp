#include "platform/RangeCopy.h"

#include "platform/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace quillmarsh {

namespace {

[[noreturn]] void throwError(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

[[noreturn]] void throwEndedEarly(const std::filesystem::path& path) {
    throw std::runtime_error("Unable to read " + narrow(pathText(path)));
}

// The same copy through a buffer, for file systems where the kernel cannot copy between the two files.
std::uint64_t copyThroughBuffer(const OpenFile& from, std::uint64_t fromOffset, const OpenFile& to,
                                std::uint64_t toOffset, std::uint64_t length) {
    constexpr std::size_t kBuffer = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    std::uint64_t done = 0;
    while (done < length) {
        auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBuffer, length - done));
        ssize_t got = ::pread(from.fd(), buffer.get(), want, static_cast<off_t>(fromOffset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throwError("read", from.path(), errno);
        }
        if (got == 0) {
            break;
        }
        for (ssize_t written = 0; written < got;) {
            ssize_t n = ::pwrite(to.fd(), buffer.get() + written, static_cast<std::size_t>(got - written),
                                 static_cast<off_t>(toOffset + done + static_cast<std::uint64_t>(written)));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                throwError("write", to.path(), errno);
            }
            written += n;
        }
        done += static_cast<std::uint64_t>(got);
    }
    return done;
}

} // namespace

OpenFile::OpenFile(const std::filesystem::path& path, Mode mode)
    : path_(path),
      fd_(::open(path.c_str(), (mode == Mode::Read ? O_RDONLY : O_WRONLY | O_CREAT) | O_CLOEXEC, 0666)) {
    if (fd_ < 0) {
        throwError("open", path, errno);
    }
}

OpenFile::~OpenFile() {
    ::close(fd_);
}

void copyRange(const OpenFile& from, std::uint64_t fromOffset, const OpenFile& to, std::uint64_t toOffset,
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
                ssize_t n = ::copy_file_range(from.fd(), &in, to.fd(), &out, want - got, 0);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0 && got == 0 &&
                    (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                     errno == EBADF)) {
                    kernelCopy = false;
                    break;
                }
                if (n < 0) {
                    throwError("copy_file_range", to.path(), errno);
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
