#pragma once

#include "platform/FileIdentity.h"

#include <cstdint>
#include <filesystem>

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

// The same of an open file; path names it in errors.
FileStatus readFileStatus(int fd, const std::filesystem::path& path);

// Sets the last-write time, in seconds since 1970. Throws std::filesystem::filesystem_error.
void setLastWriteTime(const std::filesystem::path& path, std::int64_t seconds);

// Seconds since 1970 now.
std::int64_t currentTimeSeconds();

} // namespace quillmarsh
