#include "platform/FileIdentity.h"

#include "platform/FileStatus.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillmarsh;
namespace fs = std::filesystem;

namespace {

class FileIdentityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "file-identity-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        root = pattern;
        fs::create_directories(root / "sub");
        std::ofstream(root / "file") << "x";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

// Every way of reading a file's identity (by path, by descriptor, from stat, from statx, from a snapshot)
// numbers devices alike, so that identities from any of them compare.
TEST_F(FileIdentityTest, EveryWayOfReadingGivesTheSameIdentity) {
    const fs::path file = root / "file";
    const std::optional<FileIdentity> byPath = identityAt(file);
    ASSERT_TRUE(byPath);
    EXPECT_TRUE(byPath->known());

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(identityOf(info), *byPath);

    struct statx sx {};
    ASSERT_EQ(::statx(AT_FDCWD, file.c_str(), 0, STATX_INO, &sx), 0);
    EXPECT_EQ(identityOf(sx), *byPath);

    EXPECT_EQ(readFileSnapshot(file).identity(), *byPath);

    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(identityOf(fd, file), *byPath);
    ::close(fd);

    fs::create_hard_link(file, root / "sub" / "link");
    EXPECT_EQ(identityAt(root / "sub" / "link"), byPath);
    EXPECT_FALSE(identityAt(root / "missing"));
}

// Spellings of one folder entry share a place; another entry of the same file does not.
TEST_F(FileIdentityTest, SpellingsOfOneEntryShareAPlace) {
    fs::create_directory_symlink(root / "sub", root / "linkedSub");
    const std::optional<EntryPlace> plain = entryPlaceOf(root / "sub" / "name");
    ASSERT_TRUE(plain);
    EXPECT_EQ(entryPlaceOf(root / "linkedSub" / "name"), plain);
    EXPECT_EQ(entryPlaceOf(root / "sub" / ".." / "sub" / "name"), plain);
    EXPECT_NE(entryPlaceOf(root / "name"), plain);
    EXPECT_FALSE(entryPlaceOf(root / "missing" / "name"));
}

} // namespace
