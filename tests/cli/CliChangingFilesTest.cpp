// Files that vanish or change kind under a job, and paths that are no files: each fails alone, with its
// name, the rest of the job goes on, nothing hangs and nothing is left behind. Changes between discovery
// and a file's turn are made through the test build's fault seam at the job's first opening of a file.
#include "CliRunner.h"

#include <cstdlib>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr int kNeverHangs = 120; // seconds; a job that is still running then is hung

struct ChangeCase {
    std::string name;
    std::string mode;    // the job's mode
    bool encryptedFirst; // the files are encrypted first, and the job works on the .aes files
    std::string action;  // remove or fifo
};

std::vector<ChangeCase> changeCases() {
    std::vector<ChangeCase> cases;
    for (const char* action : {"remove", "fifo"}) {
        const std::string suffix = std::string(action) == "remove" ? "Removed" : "SwappedForAPipe";
        cases.push_back({"Encrypt" + suffix, "encrypt", false, action});
        cases.push_back({"Decrypt" + suffix, "decrypt", true, action});
        cases.push_back({"Automatic" + suffix, "auto", true, action});
        cases.push_back({"Digest" + suffix, "digest", false, action});
        cases.push_back({"Verify" + suffix, "verify", true, action});
    }
    return cases;
}

class CliChangingFileTest : public ::testing::TestWithParam<ChangeCase> {};

} // namespace

TEST_P(CliChangingFileTest, AFileThatChangesBeforeItsTurnFailsAloneAndNamed) {
    const ChangeCase& c = GetParam();
    Sandbox box;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        writeText(box.data() / name, std::string("the words of ") + name + "\n");
    }
    const std::string suffix = c.encryptedFirst ? ".aes" : "";
    if (c.encryptedFirst) {
        ASSERT_EQ(box.run({"-q", "-m", "encrypt", box.data().string()}).status, 0);
    }
    const fs::path changed = box.data() / ("b.txt" + suffix);
    RunOptions seam;
    seam.faultSeam = true;
    seam.timeoutSeconds = kNeverHangs;
    seam.environment = {"QM_FAULT_STEP=open", "QM_FAULT_ACTION=" + c.action + ":" + changed.string()};

    CliResult result = box.run({"-q", "-m", c.mode, box.data().string()}, "Secret-1", seam);

    ASSERT_NE(result.status, kTimedOut) << "the job hung";
    EXPECT_EQ(result.status, 1) << result.err;
    if (c.mode == "verify") {
        EXPECT_THAT(result.out, HasSubstr("FAILED  " + changed.string()));
    } else {
        EXPECT_THAT(result.err, HasSubstr("quillmarsh-cli: " + changed.string() + ": "));
    }
    EXPECT_THAT(c.mode == "verify" || c.mode == "digest" ? result.err : result.out,
                HasSubstr("With 1 error(s)"));
    // The other files are done.
    std::vector<std::string> expected;
    if (c.mode == "encrypt") {
        expected = {"a.txt.aes", "c.txt.aes"};
    } else if (c.mode == "decrypt" || c.mode == "auto") {
        expected = {"a.txt", "c.txt"};
    } else {
        expected = {"a.txt" + suffix, "c.txt" + suffix};
    }
    EXPECT_EQ(listFiles(box.data()), expected);
    if (c.action == "fifo") {
        struct stat info {};
        EXPECT_EQ(::lstat(changed.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe is left as it is";
    }
    if (c.mode == "digest") {
        EXPECT_THAT(result.out, HasSubstr("  " + (box.data() / "a.txt").string() + "\n"));
        EXPECT_THAT(result.out, Not(HasSubstr("b.txt")));
    }
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

INSTANTIATE_TEST_SUITE_P(BetweenDiscoveryAndItsTurn, CliChangingFileTest, ::testing::ValuesIn(changeCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// A pipe or a device among the paths refuses the job before anything is touched, naming it; it is never
// opened, so nothing waits for a writer that never comes.
TEST(CliPathKindTest, APathThatIsNeitherAFileNorAFolderRefusesTheJobUntouched) {
    Sandbox box;
    writeText(box.data() / "secret.txt", "secret\n");
    const fs::path pipe = box.root() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(pipe, box.data() / "link-to-a-pipe");
    const auto before = snapshotTree(box.data());
    RunOptions options;
    options.folder = box.data();
    options.timeoutSeconds = kNeverHangs;
    for (const std::string& path : {std::string("/dev/null"), pipe.string(), std::string("link-to-a-pipe")}) {
        for (const auto& paths :
             {std::vector<std::string>{path, "secret.txt"}, std::vector<std::string>{"secret.txt", path}}) {
            SCOPED_TRACE(paths[0] + " " + paths[1]);
            CliResult result = box.run({"-q", "-m", "encrypt", paths[0], paths[1]}, "Secret-1", options);
            EXPECT_EQ(result.status, 2) << result.err;
            EXPECT_THAT(result.err, HasSubstr(path + ": not a regular file or folder"));
            EXPECT_EQ(snapshotTree(box.data()), before);
            EXPECT_FALSE(fs::exists(box.logFile()));
        }
    }
}

// As an ordinary user, a sub-folder the user may not read, or may list but not search, costs only its
// own files: it gets one error naming it with the system's reason, and the rest of the tree and the paths
// after it are encrypted. The message about an over-long path is not given for it.
TEST(CliDiscoveryTest, AnUnreadableSubFolderFailsAloneAndTheRestOfTheTreeIsDone) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs root to hand the sandbox to an ordinary user";
    }
    Sandbox box;
    writeText(box.data() / "tree" / "a.txt", "a\n");
    writeText(box.data() / "tree" / "locked" / "hidden.txt", "hidden\n");
    writeText(box.data() / "tree" / "listed" / "one.txt", "one\n");
    writeText(box.data() / "tree" / "listed" / "two.txt", "two\n");
    writeText(box.data() / "tree" / "z" / "c.txt", "c\n");
    writeText(box.data() / "other.txt", "other\n");
    box.giveToOrdinaryUser();
    fs::permissions(box.data() / "tree" / "locked", fs::perms::none);
    fs::permissions(box.data() / "tree" / "listed", fs::perms::owner_read);
    RunOptions asUser;
    asUser.ordinaryUser = true;
    asUser.giveSandbox = false;
    asUser.folder = box.data();

    CliResult result = box.run({"-q", "-m", "encrypt", "tree", "other.txt"}, "Secret-1", asUser);

    fs::permissions(box.data() / "tree" / "locked", fs::perms::owner_all);
    fs::permissions(box.data() / "tree" / "listed", fs::perms::owner_all);
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string denied = ": Unable to search the folder: Permission denied (Code: 520)\n";
    EXPECT_EQ(result.err, "quillmarsh-cli: " + (box.data() / "tree" / "listed").string() + denied +
                              "quillmarsh-cli: " + (box.data() / "tree" / "locked").string() + denied +
                              "quillmarsh-cli: some files had errors; the log is " + box.logFile().string() +
                              "\n");
    EXPECT_THAT(result.out, HasSubstr("Processed 3 file(s)"));
    EXPECT_THAT(result.out, HasSubstr("With 2 error(s)"));
    EXPECT_EQ(
        listFiles(box.data()),
        (std::vector<std::string>{"other.txt.aes", "tree/a.txt.aes", "tree/listed/one.txt",
                                  "tree/listed/two.txt", "tree/locked/hidden.txt", "tree/z/c.txt.aes"}));
    const std::string log = readText(box.logFile());
    EXPECT_THAT(log, HasSubstr((box.data() / "tree" / "locked").string() +
                               " => Unable to search the folder: Permission denied (Code: 520)"));
    EXPECT_THAT(log, Not(HasSubstr("maximum path")));
}

// A tree deeper than the longest path the system takes: the folder beyond it fails alone with the
// system's reason, the log gives its message about the maximum path, and everything else is done.
TEST(CliDiscoveryTest, OnlyARealOverLongPathGivesTheMaximumPathMessage) {
    Sandbox box;
    writeText(box.data() / "tree" / "top.txt", "top\n");
    writeText(box.data() / "other.txt", "other\n");
    const std::string level(200, 'n');
    int fd = ::open((box.data() / "tree").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int depth = 0; depth < 24; ++depth) { // 24 * 201 bytes: beyond PATH_MAX (4096)
        ASSERT_EQ(::mkdirat(fd, level.c_str(), 0700), 0);
        const int inner = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(inner, 0);
        fd = inner;
    }
    ::close(fd);
    RunOptions options;
    options.folder = box.data();

    CliResult result = box.run({"-q", "-m", "encrypt", "tree", "other.txt"}, "Secret-1", options);

    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_THAT(result.err, HasSubstr(": Unable to search the folder: File name too long (Code: 520)\n"));
    EXPECT_THAT(readText(box.logFile()),
                HasSubstr("Unable to process any file. The maximum path allowed by the "
                          "Operating System has been exceeded!"));
    EXPECT_TRUE(fs::exists(box.data() / "tree" / "top.txt.aes"));
    EXPECT_TRUE(fs::exists(box.data() / "other.txt.aes"));
    // The standard removal of the sandbox cannot reach that deep.
    EXPECT_EQ(std::system(("rm -rf '" + (box.data() / "tree").string() + "'").c_str()), 0);
}
