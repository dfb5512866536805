#pragma once

#include <algorithm>

namespace quillmarsh {

// The window's alpha (255 opaque) for a transparency level 0..10: 255 - level × 25.3, truncated.
// Worked in tenths so that level 10 gives exactly 2 rather than a rounding error's 1.
constexpr int alphaForLevel(int level) {
    const int clamped = std::clamp(level, 0, 10);
    return (2550 - 253 * clamped) / 10;
}

} // namespace quillmarsh
