#include "platform/UnnamedFile.h"

#include "platform/FaultInjection.h"
#include "platform/FileIdentity.h"
#include "platform/TemporaryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

// What open(2) answers when the file system (or an old kernel) has no O_TMPFILE.
bool unsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

UnnamedFile::UnnamedFile(FileHandle handle, DescriptorTicket descriptor, fs::path path)
    : file(std::move(handle)), ticket(std::move(descriptor)), procPath(std::move(path)) {}

std::shared_ptr<UnnamedFile> UnnamedFile::create(const fs::path& folder) {
    DescriptorTicket descriptor;
    if (!descriptor.granted()) {
        return nullptr;
    }
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (unsupported(errno)) {
            return nullptr;
        }
        throwSystemError("open", where);
    }
    FileHandle handle = FileHandle::adopt(fd, where);
    fs::path path = "/proc/self/fd/" + std::to_string(fd);
    // Without /proc the file could be neither reopened nor named.
    std::optional<FileIdentity> seen;
    try {
        seen = identityAt(path);
    } catch (const fs::filesystem_error&) {
    }
    if (!seen || *seen != identityOf(fd, where)) {
        return nullptr;
    }
    return std::shared_ptr<UnnamedFile>(new UnnamedFile(std::move(handle), std::move(descriptor), path));
}

void UnnamedFile::linkAs(const fs::path& name) {
    beforeFileStep(FileStep::Link, name);
    if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        throw fs::filesystem_error("link", procPath, name, std::error_code(errno, std::generic_category()));
    }
}

void UnnamedFile::place(const fs::path& destination, bool replace) {
    if (!replace) {
        linkAs(destination);
        linked = true;
        return;
    }
    // A link cannot replace a name; a rename can. The generated name is this file's only for a moment.
    for (int attempt = 0;; ++attempt) {
        const fs::path name = makeTemporaryName(destination, kBesideReference).path;
        try {
            linkAs(name);
        } catch (const fs::filesystem_error& error) {
            if (error.code() != std::errc::file_exists || attempt >= 3) {
                throw;
            }
            continue;
        }
        try {
            renameFile(name, destination);
        } catch (...) {
            ::unlink(name.c_str());
            throw;
        }
        linked = true;
        return;
    }
}

} // namespace quillmarsh
