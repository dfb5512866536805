#pragma once

#include "common/Catalogue.h"
#include "crypto/CompressionFilters.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillmarsh {

class ProgressSink;
class SingleFile;
struct Parameters;

// Streams one file through an output chain of filters into another file: the common part of the
// compressing and decompressing stages. A stage runs once.
class CompressionCore {
  public:
    virtual ~CompressionCore() = default;
    CompressionCore(const CompressionCore&) = delete;
    CompressionCore& operator=(const CompressionCore&) = delete;

    // Streams source through the chain into destination (created or truncated) in 4 MiB steps, with a
    // progress report and a stop test after each; returns the destination's size. With a length, exactly
    // that many bytes are read (a source that ends sooner fails); without, the whole file. Throws the
    // first error any part of the chain raised (a damaged payload, a failed write), or UserBreak.
    std::uint64_t run(const std::filesystem::path& source, const std::filesystem::path& destination,
                      std::optional<std::uint64_t> length = std::nullopt);

  protected:
    CompressionCore(std::filesystem::path displayPath, ProgressSink* target, double factor);

    OutputChain chain_;
    ChainErrors errors_;

  private:
    std::filesystem::path displayPath_;
    ProgressSink* target_;
    double factor_;
};

// Compresses with the algorithm and level number; an id outside the catalogue copies unchanged.
class Compression : public CompressionCore {
  public:
    Compression(CompressionId id, int level, std::filesystem::path displayPath, ProgressSink* target,
                double factor);
};

// Decompresses with the algorithm; an id outside the catalogue copies unchanged.
class Decompression : public CompressionCore {
  public:
    Decompression(CompressionId id, std::filesystem::path displayPath, ProgressSink* target, double factor);
};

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
