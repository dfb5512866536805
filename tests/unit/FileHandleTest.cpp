#include "TestFolder.h"
#include "platform/BufferedFileStream.h"
#include "platform/PosixFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>

using namespace quillmarsh;

// Opening for writing with truncation leaves only what is written, whether the file was empty, held more
// than the new content, or did not exist.
TEST(FileHandleTest, TruncatingOpenLeavesOnlyTheNewContent) {
    test::TestFolder folder;
    const auto longer = folder / "longer";
    const auto empty = folder / "empty";
    const auto missing = folder / "missing";
    test::writeTextFile(longer, "old content that is longer than the new one");
    test::writeTextFile(empty, "");

    for (const auto& path : {longer, empty, missing}) {
        FileHandle file(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        file.writeAll("new", 3);
        file.close();
        EXPECT_EQ(test::readTextFile(path), "new") << path;
    }

    test::writeTextFile(longer, "old content again");
    BufferedOutputFile stream(longer, std::ios::trunc);
    stream.stream() << "x";
    stream.close();
    EXPECT_EQ(test::readTextFile(longer), "x");
}
