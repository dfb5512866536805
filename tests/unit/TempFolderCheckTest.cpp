#include "settings/TempFolderCheck.h"

#include "platform/SystemPaths.h"
#include "unit/TestFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quillmarsh;
using quillmarsh::test::TestFolder;

TEST(CheckTempFolder, AcceptsEmptyAndWritableFoldersAndLeavesNoProbe) {
    TestFolder folder;
    std::string empty;
    EXPECT_FALSE(checkTempFolder(empty));
    EXPECT_EQ(empty, "");

    std::string writable = folder.path().string() + "/";
    EXPECT_FALSE(checkTempFolder(writable));
    EXPECT_EQ(writable, folder.path().string() + "/");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(CheckTempFolder, ReplacesMissingOrReadOnlyFolders) {
    TestFolder folder;
    std::string missing = (folder / "missing").string();
    EXPECT_TRUE(checkTempFolder(missing));
    EXPECT_EQ(missing, systemTempFolder());

    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    std::filesystem::create_directory(folder / "locked");
    std::filesystem::permissions(folder / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string locked = (folder / "locked").string();
    EXPECT_TRUE(checkTempFolder(locked));
    EXPECT_EQ(locked, systemTempFolder());
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
}

TEST(FolderPickerStart, DropsTrailingSeparatorsButKeepsTheRoot) {
    EXPECT_EQ(folderPickerStart("/tmp/work/"), "/tmp/work");
    EXPECT_EQ(folderPickerStart("/tmp/work//"), "/tmp/work");
    EXPECT_EQ(folderPickerStart("/tmp/work"), "/tmp/work");
    EXPECT_EQ(folderPickerStart("/"), "/");
    EXPECT_EQ(folderPickerStart("///"), "/");
    EXPECT_EQ(folderPickerStart(""), "");
}
