#include "settings/AdvancedPageTexts.h"

#include <gtest/gtest.h>
#include <vector>

using namespace quillmarsh;

namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = kKiB * 1024;
constexpr std::uint64_t kGiB = kMiB * 1024;
constexpr std::uint64_t kTiB = kGiB * 1024;

} // namespace

TEST(AdvancedPageTextsTest, UnitIsTheLargestWhoseValueExceedsOne) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "(Available free memory is now 0.00KB)"},
        {512, "(Available free memory is now 0.50KB)"},
        {kMiB, "(Available free memory is now 1024.00KB)"}, // exactly 1 MB does not exceed 1
        {kMiB + 10 * kKiB, "(Available free memory is now 1.01 MB)"},
        {kGiB, "(Available free memory is now 1024.00 MB)"},
        {3 * kGiB / 2, "(Available free memory is now 1.50 GB)"},
        {5 * kTiB + kTiB / 4, "(Available free memory is now 5.25 TB)"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(freeMemoryLabel(bytes, std::locale::classic()), text) << bytes;
    }
}

TEST(AdvancedPageTextsTest, FreeSpaceText) {
    EXPECT_EQ(freeSpaceText(3 * kGiB / 2, std::locale::classic()),
              "The disk containing the default temporary folder has 1.50 GB of free space.");
    EXPECT_EQ(freeSpaceText(100, std::locale::classic()),
              "The disk containing the default temporary folder has 0.10KB of free space.");
}

TEST(AdvancedPageTextsTest, NumbersFollowTheLocale) {
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale comma(std::locale::classic(), new CommaDecimal);
    EXPECT_EQ(freeMemoryLabel(3 * kGiB / 2, comma), "(Available free memory is now 1,50 GB)");
}
