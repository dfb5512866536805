#include "settings/PartitionSizes.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace quillmarsh {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int readLeadingInteger(std::string_view text, int fallback) {
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    std::uint64_t magnitude = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), magnitude);
    if (end == first || error != std::errc()) {
        return fallback;
    }
    const std::uint64_t limit = negative ? std::uint64_t{std::numeric_limits<int>::max()} + 1
                                         : std::uint64_t{std::numeric_limits<int>::max()};
    if (magnitude > limit) {
        return fallback;
    }
    return negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
}

PartitionSizes correctPartitionSizes(int thresholdMb, int blockSizeMb) {
    PartitionSizes sizes{thresholdMb, blockSizeMb, false, false};
    if (sizes.thresholdMb < kMinimumThresholdMb) {
        sizes.thresholdMb = kMinimumThresholdMb;
        sizes.thresholdRaised = true;
    }
    if (sizes.blockSizeMb < kMinimumBlockSizeMb || sizes.blockSizeMb > sizes.thresholdMb) {
        sizes.blockSizeMb = sizes.thresholdMb;
        sizes.blockSizeForced = true;
    }
    return sizes;
}

} // namespace quillmarsh
