#pragma once

#include <cstdint>
#include <filesystem>

namespace quillmarsh {

struct FileStatus {
    std::uint64_t size = 0;
    std::int64_t creationTime = 0;  // seconds since 1970-01-01 UTC
    std::int64_t lastWriteTime = 0; // seconds since 1970-01-01 UTC
};

// Size and times of a file, following links. The creation time is the birth time where the file system
// keeps one, else the last-write time. Throws std::filesystem::filesystem_error ("file_size") on failure.
FileStatus readFileStatus(const std::filesystem::path& path);

// Sets the last-write time, in seconds since 1970. Throws std::filesystem::filesystem_error.
void setLastWriteTime(const std::filesystem::path& path, std::int64_t seconds);

// Seconds since 1970 now.
std::int64_t currentTimeSeconds();

} // namespace quillmarsh
