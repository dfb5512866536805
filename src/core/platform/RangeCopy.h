#pragma once

#include "platform/PosixFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace quillmarsh {

// Copies length bytes from one file at one offset to another file at another offset, in steps of at most
// step bytes, calling afterStep with each step's byte count (it may throw to stop the copy). The kernel
// copies the pages itself where it can, without passing them through this process. A source that ends
// early throws std::runtime_error "Unable to read <source path>"; other failures throw
// std::filesystem::filesystem_error.
void copyRange(const FileHandle& from, std::uint64_t fromOffset, const FileHandle& to, std::uint64_t toOffset,
               std::uint64_t length, std::uint64_t step, const std::function<void(std::uint64_t)>& afterStep);

} // namespace quillmarsh
