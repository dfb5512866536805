#include "platform/SystemPaths.h"
#include "settings/PathChecks.h"
#include "unit/TestFolder.h"

#include <gtest/gtest.h>

using namespace quillmarsh;
using quillmarsh::test::readTextFile;
using quillmarsh::test::ScopedEnvironment;
using quillmarsh::test::TestFolder;
using quillmarsh::test::writeTextFile;

TEST(LogPathCheckTest, DefaultLogIsInTheUsersStateFolder) {
    {
        ScopedEnvironment state("XDG_STATE_HOME", "/somewhere/state");
        EXPECT_EQ(defaultLogPath(), "/somewhere/state/quillmarsh/aeslog.txt");
    }
    ScopedEnvironment state("XDG_STATE_HOME", "relative/state"); // not absolute: ignored
    ScopedEnvironment home("HOME", "/home/someone");
    EXPECT_EQ(defaultLogPath(), "/home/someone/.local/state/quillmarsh/aeslog.txt");
    std::string path = defaultLogPath();
    EXPECT_FALSE(checkLogPath(path)); // accepted as it is; its folder is made when the log writes
    EXPECT_EQ(path, defaultLogPath());
}

TEST(LogPathCheckTest, WritableNewPathIsKeptAndLeavesNoFile) {
    TestFolder folder;
    std::string path = (folder / "new.log").string();
    const std::string before = path;
    EXPECT_FALSE(checkLogPath(path));
    EXPECT_EQ(path, before);
    EXPECT_FALSE(std::filesystem::exists(before));
}

TEST(LogPathCheckTest, ExistingLogIsKeptWhole) {
    TestFolder folder;
    const auto log = folder / "old.log";
    writeTextFile(log, "line one\n");
    std::string path = log.string();
    EXPECT_FALSE(checkLogPath(path));
    EXPECT_EQ(path, log.string());
    EXPECT_EQ(readTextFile(log), "line one\n");
}

TEST(LogPathCheckTest, AnEmptyFileIsRemovedOnlyWhenTheCheckMadeIt) {
    TestFolder folder;
    const auto log = folder / "empty.log";
    writeTextFile(log, "");
    std::string path = log.string();
    EXPECT_FALSE(checkLogPath(path));
    EXPECT_TRUE(std::filesystem::exists(log));
}

TEST(LogPathCheckTest, ALinkIsNeverFollowed) {
    TestFolder folder;
    writeTextFile(folder / "target.txt", "someone's file\n");
    std::filesystem::create_symlink(folder / "target.txt", folder / "planted.log");
    std::string path = (folder / "planted.log").string();
    EXPECT_TRUE(checkLogPath(path));
    EXPECT_EQ(path, defaultLogPath());
    EXPECT_EQ(readTextFile(folder / "target.txt"), "someone's file\n");
}

TEST(LogPathCheckTest, UnwritablePathsBecomeTheDefault) {
    TestFolder folder;
    writeTextFile(folder / "plain", "x");
    const std::string cases[] = {
        (folder / "missing" / "a.log").string(), // folder does not exist
        folder.path().string(),                  // a folder, not a file
        (folder / "plain" / "a.log").string(),   // below a plain file
        "",
    };
    for (const std::string& bad : cases) {
        std::string path = bad;
        EXPECT_TRUE(checkLogPath(path)) << bad;
        EXPECT_EQ(path, defaultLogPath()) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(LogPathCheckTest, ReaderPath) {
    TestFolder folder;
    writeTextFile(folder / "reader", "#!/bin/sh\n");
    std::string path = (folder / "reader").string();
    EXPECT_FALSE(checkReaderPath(path));
    EXPECT_EQ(path, (folder / "reader").string());

    const std::string bad[] = {(folder / "absent").string(), folder.path().string(), "",
                               "c:\\windows\\notepad.exe"};
    for (const std::string& reader : bad) {
        std::string replaced = reader;
        EXPECT_TRUE(checkReaderPath(replaced)) << reader;
        EXPECT_EQ(replaced, defaultTextReader()) << reader;
    }
}
