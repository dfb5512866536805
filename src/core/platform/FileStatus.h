#pragma once

#include "platform/FileIdentity.h"
#include "platform/PosixFile.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace quillmarsh {

// What tells one state of a file from another: when any of it differs later, the file was written,
// truncated, replaced or had its attributes changed in the meantime.
struct FileSnapshot {
    std::uint64_t size = 0;
    std::int64_t modifiedNanos = 0; // last write, nanoseconds since 1970
    std::int64_t changedNanos = 0;  // last change of data or attributes (ctime), nanoseconds since 1970
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    FileIdentity identity() const { return {device, inode}; }

    // The same file with the same content as far as its status tells: identity, size and last write. The
    // change time is left out, since links, renames and mode changes move it without touching the data
    // (the job itself links and renames sources).
    bool sameContentAs(const FileSnapshot& other) const {
        return identity() == other.identity() && size == other.size && modifiedNanos == other.modifiedNanos;
    }

    friend bool operator==(const FileSnapshot&, const FileSnapshot&) = default;
};

struct FileStatus {
    std::uint64_t size = 0;
    std::int64_t creationTime = 0;  // seconds since 1970-01-01 UTC
    std::int64_t lastWriteTime = 0; // seconds since 1970-01-01 UTC
    std::uint32_t permissions = 0;  // the permission bits (rwx for owner, group and others)
    FileSnapshot snapshot;
};

// Size, times and permissions of a file, following links. The creation time is the birth time where the
// file system keeps one, else the last-write time. Throws std::filesystem::filesystem_error ("file_size")
// on failure, also for anything but a regular file.
FileStatus readFileStatus(const std::filesystem::path& path);

// The snapshot of the file at path now, following links; throws like readFileStatus.
FileSnapshot readFileSnapshot(const std::filesystem::path& path);

// A path that no longer names the file a job found there: it is not a regular file any more (a folder,
// a pipe, a device), or another file has taken its name. what() says which, naming the path.
class NotTheFileFound : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Opens path for reading as a source is read: without ever waiting (a pipe or a device put in a file's
// place opens at once instead of waiting for a writer) and never as a controlling terminal. The opened
// file is then checked to be a regular file and, when found is given, the very file it describes (the
// same device and inode). Calls the Open step of the fault seam first. Throws NotTheFileFound when the
// check fails, std::filesystem::filesystem_error when the open does.
FileHandle openRegularFile(const std::filesystem::path& path, const FileSnapshot* found = nullptr);

// The same of an open file; path names it in errors.
FileStatus readFileStatus(int fd, const std::filesystem::path& path);

// Sets the last-write time, in seconds since 1970. Throws std::filesystem::filesystem_error.
void setLastWriteTime(const std::filesystem::path& path, std::int64_t seconds);

// Seconds since 1970 now.
std::int64_t currentTimeSeconds();

} // namespace quillmarsh
