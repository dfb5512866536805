#include "settings/PartitionSizes.h"

#include <gtest/gtest.h>

using namespace quillmarsh;

TEST(ReadLeadingInteger, ReadsLikeTheStandardConversion) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"150", 150},
        {"150MB", 150},
        {"  \t42", 42},
        {"+7", 7},
        {"-5", -5},
        {"007", 7},
        {"12 34", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        // No number, or one out of range: the fallback.
        {"", -1},
        {"MB", -1},
        {"- 5", -1},
        {"--5", -1},
        {"+", -1},
        {"2147483648", -1},
        {"-2147483649", -1},
        {"99999999999999999999999", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readLeadingInteger(c.text, -1), c.expected) << '"' << c.text << '"';
    }
}

TEST(CorrectPartitionSizes, AppliesTheMinimumsInOrder) {
    struct Case {
        int threshold, blockSize;
        PartitionSizes expected;
    };
    const Case cases[] = {
        {100, 10, {100, 10, false, false}},  {150, 150, {150, 150, false, false}},
        {50, 20, {100, 20, true, false}},    {100, 5, {100, 100, false, true}},
        {100, 120, {100, 100, false, true}}, {50, 120, {100, 100, true, true}},
        {-3, -3, {100, 100, true, true}},
    };
    for (const Case& c : cases) {
        const PartitionSizes actual = correctPartitionSizes(c.threshold, c.blockSize);
        EXPECT_EQ(actual.thresholdMb, c.expected.thresholdMb) << c.threshold << "/" << c.blockSize;
        EXPECT_EQ(actual.blockSizeMb, c.expected.blockSizeMb) << c.threshold << "/" << c.blockSize;
        EXPECT_EQ(actual.thresholdRaised, c.expected.thresholdRaised) << c.threshold << "/" << c.blockSize;
        EXPECT_EQ(actual.blockSizeForced, c.expected.blockSizeForced) << c.threshold << "/" << c.blockSize;
    }
}
