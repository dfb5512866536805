#pragma once

#include "common/Catalogue.h"

#include <cstdint>
#include <filesystem>

namespace quillmarsh {

class SingleFile;
struct Parameters;

// True when the dropped file is to be encrypted without compression: its final name component fully
// matches aes.encryptWithoutCompressionList (POSIX extended syntax, case-insensitive unless
// aes.caseSensitiveSearchingCompressionMode), or that expression cannot be built or matched.
bool skipCompression(const SingleFile& dropped, const Parameters& settings);

// Compresses the source's file into the destination's file (created or truncated) and returns its size.
// Exactly the source record's size is read: bytes a file gained since it was recorded are not part of it.
// Records the id and the new size in the destination and adds "Compressed (name) to <path>" to its
// message owner; progress goes to the destination's target with its factor and display path.
// On failure the destination is marked failed, gets "Unable to compress <path>" (Error, 258) and the
// error's text (Debug, 258), and the error is thrown on. The destination's file is left for the caller
// to dispose of (it may need wiping).
std::uint64_t compressFile(SingleFile& destination, const SingleFile& source, CompressionId id, int level);

// Decompresses a file into the destination's file and returns its size, like compressFile, with the
// messages "Decompressed (name) to <path>" and "Unable to decompress <path>" (259). A damaged or
// truncated payload fails.
std::uint64_t decompressFile(SingleFile& destination, const std::filesystem::path& source, CompressionId id);
std::uint64_t decompressFile(SingleFile& destination, const SingleFile& source, CompressionId id);

} // namespace quillmarsh
