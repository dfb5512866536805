#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace quillmarsh {

class FileHandle;

// Where a generated name goes, relative to its reference path.
enum TemporaryPlace : std::int32_t {
    kBesideReference = 1, // in the folder of the reference path
    kInsideReference = 2, // inside the reference path, taken as a folder
};

struct TemporaryPath {
    std::filesystem::path path;
    std::int32_t origin = 0; // the TemporaryPlace it was made in
};

// The canonical text of a fresh random (version 4) UUID: 36 lower-case characters with hyphens.
std::string randomUuidText();

// A generated name, beside or inside the reference path; its origin is the place. Nothing is created.
TemporaryPath makeTemporaryName(const std::filesystem::path& reference, int place);

// Creates an empty file readable and writable by the owner only. Fails with
// std::filesystem::filesystem_error (file_exists) when anything has the name already, a link included:
// nothing that exists is ever opened.
void createExclusiveFile(const std::filesystem::path& path);

// Like makeTemporaryName, and creates the file: exclusively (never through an existing name or link)
// and readable by the owner only, since temporaries may hold plaintext in folders others share.
// Throws std::filesystem::filesystem_error when the file cannot be created.
TemporaryPath createTemporaryFile(const std::filesystem::path& reference, int place);

// Replaces destination as a whole or not at all: fill writes the new content into an owner-only
// temporary beside destination (it may also set the file's mode and times through the handle), which is
// then flushed to the disk and renamed onto destination; the folder entry is flushed as well as it can be.
// Anything that fails before the rename removes the temporary, leaves destination as it was, and throws
// std::filesystem::filesystem_error or what fill threw.
void replaceFileDurably(const std::filesystem::path& destination,
                        const std::function<void(FileHandle&)>& fill);

} // namespace quillmarsh
