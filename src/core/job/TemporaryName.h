#pragma once

#include "platform/TemporaryFile.h"

#include <filesystem>

namespace quillmarsh {

struct Parameters;

// The temporary rule of the per-file operations: a new owner-only file inside aes.tempPath when it is
// set, else beside the record's own path.
TemporaryPath createTemporaryFor(const std::filesystem::path& recordPath, const Parameters& settings);

} // namespace quillmarsh
