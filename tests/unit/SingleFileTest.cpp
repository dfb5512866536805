/*
 * Unit tests for SingleFile records and the temporary-file helpers, each working inside its own
 * TestFolder. They check that a record reads size and times from the file on disk, and that its
 * header bytes read as zero until written and are copied by clone and assignment. They also check
 * that temporary names are fresh and files owner-only, that exclusive creation refuses any
 * existing path or symlink, and that messages reach the messageOwner in order, even from many
 * threads.
 */
#include "common/SingleFile.h"

#include "StageTestHelpers.h"
#include "platform/TemporaryFile.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

TEST(SingleFile, CreationReadsSizeAndTimes) {
    TestFolder folder;
    writeTextFile(folder / "a", "12345");
    SingleFile file(folder / "a");
    EXPECT_EQ(file.size, 5u);
    EXPECT_GT(file.lastWriteTime, 0);
    EXPECT_GT(file.creationTime, 0);
    EXPECT_EQ(file.origin, kOriginGiven);
    EXPECT_EQ(file.messageOwner, &file);
    EXPECT_EQ(file.state, kStateUntouched);
    EXPECT_EQ(file.displayPath(), file.path);

    writeTextFile(folder / "b", "1234567890");
    // setPath re-reads the new file, so the size follows it from 5 to 10 bytes, and the given
    // origin replaces kOriginGiven.
    file.setPath(folder / "b", kOriginTempFolder);
    EXPECT_EQ(file.size, 10u);
    EXPECT_EQ(file.origin, kOriginTempFolder);
}

TEST(SingleFile, CreationOnAMissingFileThrowsAndAddsNothing) {
    TestFolder folder;
    FileList list;
    // The constructor throws inside make_unique, before push_back runs, so the list must stay
    // empty.
    EXPECT_THROW(list.push_back(std::make_unique<SingleFile>(folder / "missing")),
                 std::filesystem::filesystem_error);
    EXPECT_TRUE(list.empty());
}

TEST(SingleFile, HeaderReadsZeroUntilWrittenAndClonesOwnTheirCopy) {
    TestFolder folder;
    writeTextFile(folder / "a", "12345");
    SingleFile file(folder / "a");
    // Reading through a const reference exercises only the const accessors of the never-written
    // header.
    const SingleFile& unwritten = file;
    EXPECT_EQ(unwritten.header.version(), kVersionNotRecognised);
    EXPECT_TRUE(std::all_of(unwritten.header.bytes.begin(), unwritten.header.bytes.end(),
                            [](std::uint8_t b) { return b == 0; }));

    file.header.resetTo(kVersionCurrent);
    file.header.setName(u"a");
    auto clone = file.cloneRecord();
    // Only the clone's block count changes; the original still reports the 1 left by resetTo, so
    // the clone owns separate bytes.
    clone->header.putU64(EncryptedFileHeader::kBlockCount, 7);
    EXPECT_EQ(file.header.blockCount(), 1u);
    EXPECT_EQ(clone->header.blockCount(), 7u);
    EXPECT_EQ(clone->header.name(), u"a");

    // After assignment the bytes match; clearing the original afterwards leaves the clone at
    // kVersionCurrent, so assignment copies too.
    clone->header = file.header;
    EXPECT_EQ(clone->header.bytes, file.header.bytes);
    file.header.clear();
    EXPECT_EQ(file.header.bytes, EncryptedFileHeader{}.bytes);
    EXPECT_EQ(clone->header.version(), kVersionCurrent);
}

TEST(SingleFile, TemporaryNamesAreFreshUuidsInTheRightFolder) {
    TestFolder folder;
    std::filesystem::path reference = folder / "data.txt";
    TemporaryPath first = makeTemporaryName(reference, kBesideReference);
    TemporaryPath second = makeTemporaryName(reference, kBesideReference);
    EXPECT_NE(first.path, second.path);
    EXPECT_EQ(first.origin, kOriginBesideFile);
    EXPECT_EQ(first.path.parent_path(), folder.path());
    // A UUID in text form is 36 characters in 8-4-4-4-12 groups, and index 14 is the first digit
    // of the third group.
    EXPECT_EQ(first.path.filename().string().size(), 36u);
    EXPECT_EQ(first.path.filename().string()[14], '4'); // version 4

    // With kInsideReference the reference is the folder itself, so the name lands inside it and
    // the origin is the temp-folder kind.
    TemporaryPath inside = makeTemporaryName(folder.path(), kInsideReference);
    EXPECT_EQ(inside.origin, kOriginTempFolder);
    EXPECT_EQ(inside.path.parent_path(), folder.path());
}

TEST(SingleFile, TemporariesAreCreatedOwnerOnly) {
    TestFolder folder;
    TemporaryPath temporary = createTemporaryFile(folder / "data.txt", kBesideReference);
    struct stat info {};
    ASSERT_EQ(::lstat(temporary.path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, so 0600 means owner
    // read and write only; size 0 shows it starts empty.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 0);
}

TEST(SingleFile, ExclusiveCreationNeverOpensWhatExists) {
    TestFolder folder;
    writeTextFile(folder / "existing", "keep me");
    std::filesystem::create_symlink(folder / "target", folder / "dangling");
    std::filesystem::create_symlink(folder / "existing", folder / "link");

    for (const char* name : {"existing", "dangling", "link"}) {
        try {
            // Each name already exists as a file or link, so every call must fail with file_exists
            // and leave the original content alone.
            createExclusiveFile(folder / name);
            ADD_FAILURE() << name << " was opened";
        } catch (const std::filesystem::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::errc::file_exists) << name;
        }
    }
    EXPECT_EQ(readTextFile(folder / "existing"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(folder / "target"));
}

TEST(SingleFile, MessagesOfATemporaryGoToItsBlockInOrder) {
    TestFolder folder;
    writeTextFile(folder / "file", "f");
    writeTextFile(folder / "block", "b");
    writeTextFile(folder / "temporary", "t");
    SingleFile file(folder / "file");
    SingleFile block(folder / "block");
    block.parent = &file;
    SingleFile temporary(folder / "temporary", kOriginBesideFile);
    // The temporary's messages go to block, and block's parent is file, so the temporary displays
    // file's path.
    temporary.messageOwner = &block;

    block.addMessage(MessageKind::Info, L"first");
    temporary.addMessage(MessageKind::Error, L"second", 258);
    temporary.addMessage(MessageKind::Debug, L"third", 258);

    EXPECT_TRUE(temporary.messages.empty());
    ASSERT_EQ(block.messages.size(), 3u);
    EXPECT_EQ(block.messages[0].text, L"first");
    EXPECT_EQ(block.messages[1].text, L"second");
    EXPECT_EQ(block.messages[1].kind, MessageKind::Error);
    EXPECT_EQ(block.messages[1].code, 258);
    EXPECT_EQ(block.messages[2].text, L"third");
    // Timestamps must not decrease in the order the messages were added.
    EXPECT_LE(block.messages[0].time, block.messages[1].time);
    EXPECT_LE(block.messages[1].time, block.messages[2].time);
    EXPECT_EQ(temporary.displayPath(), file.path);
}

TEST(SingleFile, MessagesMayBeAddedFromManyThreads) {
    TestFolder folder;
    writeTextFile(folder / "file", "f");
    SingleFile file(folder / "file");
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&file, t] {
            for (int i = 0; i < kEach; ++i) {
                // Each thread stores its index as the message code, so the reader can sort
                // messages back to their thread.
                file.addMessage(MessageKind::Info, std::to_wstring(t) + L" " + std::to_wstring(i), t);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(file.messages.size(), static_cast<std::size_t>(kThreads * kEach));
    // next[t] holds the counter expected next from thread t; threads may interleave, but each
    // thread's own messages must read "t 0", "t 1" and so on in order.
    std::vector<int> next(kThreads, 0);
    for (const auto& message : file.messages) {
        int t = message.code;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(message.text, std::to_wstring(t) + L" " + std::to_wstring(next[t]));
        ++next[t];
    }
}

} // namespace
