#pragma once

#include <cstdint>
#include <filesystem>

namespace quillmarsh {

struct Parameters;

struct TemporaryPath {
    std::filesystem::path path;
    std::int32_t origin = 0;
};

// The canonical text of a fresh random (version 4) UUID: 36 lower-case characters with hyphens.
std::string randomUuidText();

// A generated name: mode 1 puts it in the folder of reference (origin 1), mode 2 inside reference
// taken as a folder (origin 2). Nothing is created.
TemporaryPath makeTemporaryName(const std::filesystem::path& reference, int mode);

// Creates an empty file readable and writable by the owner only. Fails with
// std::filesystem::filesystem_error (file_exists) when anything has the name already, a link included:
// nothing that exists is ever opened.
void createExclusiveFile(const std::filesystem::path& path);

// Like makeTemporaryName, and creates the file: exclusively (never through an existing name or link)
// and readable by the owner only, since temporaries hold plaintext in folders others may share.
// Throws std::filesystem::filesystem_error when the file cannot be created.
TemporaryPath createTemporaryFile(const std::filesystem::path& reference, int mode);

// The temporary rule of the per-file operations: inside aes.tempPath when it is set, else beside
// the record's own path.
TemporaryPath createTemporaryFor(const std::filesystem::path& recordPath, const Parameters& settings);

} // namespace quillmarsh
