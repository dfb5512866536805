#pragma once

#include "common/Catalogue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillmarsh::modern {

// What a modern file says about its original, sealed in its first chunk.
struct ModernMetadata {
    std::uint64_t originalSize = 0;
    std::int64_t creationTime = 0;  // seconds since 1970-01-01 UTC
    std::int64_t lastWriteTime = 0; // seconds since 1970-01-01 UTC
    CompressionId compressionId = kCompressionNone;
    std::string name; // the final component of the original's path, as the file system's bytes

    // The fixed fields, the name and zero padding to a multiple of 64 bytes. Throws std::length_error
    // for a name of more than 1024 bytes (no file system here has such names).
    std::vector<std::uint8_t> encode() const;
};

// Reads opened metadata. The writer's rules are checked, as nothing else can make such bytes than the
// writer, or damage after it (the seal is checked first): a known compression id, a name that fits,
// zero bytes where they must be zero. Throws ModernFileError otherwise.
ModernMetadata decodeMetadata(const std::vector<std::uint8_t>& bytes);

} // namespace quillmarsh::modern
