#include "platform/MemoryTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillmarsh {

void tuneMemoryAllocator() {
#if defined(__GLIBC__)
    constexpr int kKeep = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kKeep); // buffers up to this size come from the heap, not fresh mappings
    mallopt(M_TRIM_THRESHOLD, kKeep); // and the heap keeps that much free memory instead of returning it
#endif
}

} // namespace quillmarsh
