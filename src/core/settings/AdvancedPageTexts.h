#pragma once

#include "platform/UserLocale.h"

#include <cstdint>
#include <locale>
#include <string>

namespace quillmarsh {

// The free-memory and free-space texts of the Advanced options page.

// A byte count in the largest of TB, GB and MB whose value exceeds 1 (1024-based), else in KB.
struct ScaledByteCount {
    double value = 0;
    const char* unit = "KB"; // "TB", "GB", "MB" or "KB"
};
ScaledByteCount scaleByteCount(std::uint64_t bytes);

// "(Available free memory is now 1.50 GB)": two decimals in the locale's notation; "KB" follows the
// number without a blank.
std::string freeMemoryLabel(std::uint64_t bytes, const std::locale& locale = userLocale());

// "The disk containing the default temporary folder has 1.50 GB of free space.", same notation.
std::string freeSpaceText(std::uint64_t bytes, const std::locale& locale = userLocale());

// Shown instead of the free space when no temporary folder is set.
inline constexpr const char* kDynamicTempFolderText =
    "Preferred temporary folder will be dynamically assigned "
    "to the path containing the file that will be processed.";

} // namespace quillmarsh
