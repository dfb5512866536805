#pragma once

#include <string_view>

namespace quillmarsh {

inline constexpr int kMinimumThresholdMb = 100;
inline constexpr int kMinimumBlockSizeMb = 10;

// Reads a decimal integer the way std::stoi does: leading white space and one sign are allowed and
// reading stops at the first character that is not a digit ("150MB" is 150). Returns fallback when
// there is no number or it does not fit an int.
int readLeadingInteger(std::string_view text, int fallback);

// The block-partitioning sizes after their rules: the threshold is at least 100 MB; a block size below
// 10 MB or above the threshold becomes the threshold. The flags say which rule changed a value.
struct PartitionSizes {
    int thresholdMb = kMinimumThresholdMb;
    int blockSizeMb = kMinimumThresholdMb;
    bool thresholdRaised = false;
    bool blockSizeForced = false;
};
PartitionSizes correctPartitionSizes(int thresholdMb, int blockSizeMb);

} // namespace quillmarsh
