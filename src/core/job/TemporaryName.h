#pragma once

#include "platform/TemporaryFile.h"

#include <filesystem>
#include <memory>

namespace quillmarsh {

struct Parameters;
class SingleFile;

// The temporary rule of the per-file operations: a new owner-only file inside aes.tempPath when it is
// set, else beside the record's own path.
TemporaryPath createTemporaryFor(const std::filesystem::path& recordPath, const Parameters& settings);

// A temporary that will hold decrypted content, in the same place: without a name while it is written
// where the file system allows it (the record then holds the open file), so that no crash leaves the
// content behind; else a named one as above.
std::unique_ptr<SingleFile> createPlaintextTemporaryFor(const std::filesystem::path& recordPath,
                                                        const Parameters& settings);

// The same in the folder of reference itself (a joined result), whatever aes.tempPath says.
std::unique_ptr<SingleFile> createPlaintextTemporaryBeside(const std::filesystem::path& reference);

// Opens a temporary the record stands for to write into it: a named one never through a link.
FileHandle openTemporaryForWriting(const SingleFile& record);

} // namespace quillmarsh
