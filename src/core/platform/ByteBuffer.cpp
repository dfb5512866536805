#include "platform/ByteBuffer.h"

#include <new>
#include <sys/mman.h>

namespace quillmarsh {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

} // namespace

// Rooms of a huge page or more (the pieces of a big file) are aligned to huge pages and marked for them:
// a first touch then maps 2 MiB at once instead of 512 small pages, each of which costs a fault that is
// dear on a virtual machine. Where the system offers no huge pages the mark is ignored.
ByteBuffer::Storage ByteBuffer::allocate(std::size_t& capacity) {
    const bool huge = capacity >= kHugePage;
    if (huge) {
        capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
    }
    Storage room(static_cast<char*>(huge ? std::aligned_alloc(kHugePage, capacity) : std::malloc(capacity)));
    if (!room) {
        throw std::bad_alloc();
    }
    if (huge) {
        ::madvise(room.get(), capacity, MADV_HUGEPAGE);
    }
    return room;
}

} // namespace quillmarsh
