#pragma once

#include "crypto/modern/ModernFormat.h"
#include "platform/ByteBuffer.h"
#include "platform/ObjectPool.h"
#include "platform/TaskHandOver.h"

#include <algorithm>
#include <cstdint>
#include <tbb/parallel_for.h>

namespace quillmarsh::modern {

// Chunks are independent of each other, so a file's chunks are sealed and opened in groups of 16 (1 MiB of
// content) on every core, each group read and written at its own offsets.
inline constexpr std::uint64_t kGroupChunks = 16;

// The two rooms a group works in, kept for the next group: a big file takes about as many as there are
// threads, once.
struct ChunkGroupRooms {
    ByteBuffer in{kGroupChunks * kSealedChunkSize};
    ByteBuffer out{kGroupChunks * kSealedChunkSize};
};

inline ObjectPool<ChunkGroupRooms>& chunkGroupRooms() {
    static ObjectPool<ChunkGroupRooms> pool([] { return std::make_unique<ChunkGroupRooms>(); });
    return pool;
}

// Calls body(first, count) for every group of the chunks [0, chunkCount): in parallel when there are
// several groups, on the calling thread when there is one. The first exception a body throws ends the run
// and reaches the caller.
template <class Body> void forEachChunkGroup(std::uint64_t chunkCount, const Body& body) {
    const std::uint64_t groups = (chunkCount + kGroupChunks - 1) / kGroupChunks;
    auto group = [&](std::uint64_t g) {
        const std::uint64_t first = g * kGroupChunks;
        body(first, std::min(kGroupChunks, chunkCount - first));
    };
    if (groups <= 1) {
        for (std::uint64_t g = 0; g < groups; ++g) {
            group(g);
        }
        return;
    }
    const TaskHandOver handOver;
    tbb::parallel_for(std::uint64_t{0}, groups, handOver.task(group));
    handOver.joined();
}

} // namespace quillmarsh::modern
