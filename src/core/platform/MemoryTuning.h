#pragma once

namespace quillmarsh {

// Keeps the large stream and transfer buffers of the stages in the heap between files. By default the
// C library hands blocks of a few MiB back to the system as soon as they are freed, so every file of a
// job would pay for fresh zeroed pages, and threads would queue on the address-space lock doing so.
// Call once at program start, before any worker thread exists.
void tuneMemoryAllocator();

} // namespace quillmarsh
