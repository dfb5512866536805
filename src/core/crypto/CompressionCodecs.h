#pragma once

#include "common/Catalogue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace quillmarsh {

// Where a codec puts what it produces. A sink may throw to refuse data; the error reaches the caller of
// the codec as itself.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual void write(const char* data, std::size_t n) = 0;
};

// Compresses or decompresses one stream fed to it piece by piece. Errors of the algorithm are thrown as
// std::ios_base::failure whose text names the algorithm and what went wrong ("zstd error: ...").
class StreamCodec {
  public:
    virtual ~StreamCodec() = default;
    // Feeds n bytes; whatever output they complete goes to out.
    virtual void update(const char* data, std::size_t n, ByteSink& out) = 0;
    // Ends the stream: compressors write their trailers, decompressors fail when the data ended inside a
    // frame. The codec is done afterwards.
    virtual void finish(ByteSink& out) = 0;
};

// The compressor for the algorithm with the level number (1..9). With the source's size, zstd sizes its
// tables and window for it (small inputs get small tables). Any other id copies its input unchanged.
// zstd takes its context from a pool, so a job pays for making one per thread, not one per file. With
// zstdWorkers above 0, zstd compresses on that many threads of its own (a valid frame, but not the bytes a
// single thread makes: the compatible format never asks for it).
std::unique_ptr<StreamCodec> makeCompressor(CompressionId id, int level,
                                            std::optional<std::uint64_t> sourceSize = std::nullopt,
                                            int zstdWorkers = 0);

// The decompressor for the algorithm; any other id copies unchanged. zstd takes its context from a pool.
std::unique_ptr<StreamCodec> makeDecompressor(CompressionId id);

} // namespace quillmarsh
