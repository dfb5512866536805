#include "platform/ByteBuffer.h"

#include <gtest/gtest.h>
#include <string>

using namespace quillmarsh;

// Growing from small rooms into huge-page-sized ones keeps every byte appended before.
TEST(ByteBufferTest, GrowthAcrossRoomSizesKeepsTheBytes) {
    ByteBuffer buffer;
    std::string expected;
    for (std::size_t i = 0; expected.size() < (std::size_t{5} << 20); ++i) {
        const std::string chunk(1000 + i % 7919, static_cast<char>('a' + i % 26));
        buffer.append(chunk.data(), chunk.size());
        expected += chunk;
    }
    ASSERT_EQ(buffer.size(), expected.size());
    EXPECT_GE(buffer.capacity(), buffer.size());
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected);

    buffer.clear();
    buffer.resize(3);
    EXPECT_EQ(buffer.size(), 3U);
    EXPECT_GE(buffer.capacity(), expected.size()); // the room stays for the next piece
}
