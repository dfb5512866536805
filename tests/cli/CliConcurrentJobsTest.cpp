// One job at a time per file: a job locks every source while it works on it, a file another job holds is
// left alone with its own error, and two jobs at once on one folder never lose a file.
#include "CliRunner.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Holds an advisory lock on a file as another job of ours would.
class HeldLock {
  public:
    HeldLock(const fs::path& path, int operation) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_GE(fd, 0) << path;
        EXPECT_EQ(::flock(fd, operation | LOCK_NB), 0) << path;
    }
    ~HeldLock() { ::close(fd); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    int fd;
};

} // namespace

TEST(CliConcurrentJobsTest, AFileAnotherJobHoldsIsLeftAloneAndTheRestGoesOn) {
    struct LockCase {
        const char* name;
        int heldLock; // on b.txt
        std::string mode;
        bool refused;
        std::string format = "compatible";
    };
    const LockCase cases[] = {
        {"an encryption meets a file another job works on", LOCK_EX, "encrypt", true},
        {"an encryption meets a file another job only reads", LOCK_SH, "encrypt", true},
        {"a digest meets a file another job works on", LOCK_EX, "digest", true},
        {"two jobs may read one file at once", LOCK_SH, "digest", false},
        {"an encryption in the modern format meets a file another job works on", LOCK_EX, "encrypt", true,
         "modern"},
        {"a decryption meets a modern file another job works on", LOCK_EX, "decrypt", true, "modern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        writeText(box.data() / "a.txt", "a");
        writeText(box.data() / "b.txt", "b");
        RunOptions options;
        options.fastKeyDerivation = c.format == "modern";
        // A decryption works on the files encrypted before.
        const std::string suffix = c.mode == "decrypt" ? ".aes" : "";
        if (c.mode == "decrypt") {
            ASSERT_EQ(box.run({"-q", "-m", "encrypt", "--format", c.format, box.data().string()}, "Secret-1",
                              options)
                          .status,
                      0);
        }
        HeldLock lock(box.data() / ("b.txt" + suffix), c.heldLock);
        CliResult result = box.run({"-q", "-m", c.mode, "--format", c.format, "--set",
                                    "aes.turnOnWipingforTempFiles=1", box.data().string()},
                                   "Secret-1", options);
        const std::string refusal = "quillmarsh-cli: " + (box.data() / ("b.txt" + suffix)).string() +
                                    ": In use by another job (Code: 519)";
        if (c.refused) {
            EXPECT_EQ(result.status, 1);
            EXPECT_THAT(result.err, HasSubstr(refusal));
            EXPECT_TRUE(fs::exists(box.data() / ("b.txt" + suffix)));
        } else {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_THAT(result.err, Not(HasSubstr(refusal)));
        }
        if (c.mode == "encrypt") {
            EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"a.txt.aes", "b.txt"}));
            EXPECT_EQ(readText(box.data() / "b.txt"), "b");
        }
        if (c.mode == "decrypt") {
            EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"a.txt", "b.txt.aes"}));
            EXPECT_EQ(readText(box.data() / "a.txt"), "a");
        }
    }
}

TEST(CliConcurrentJobsTest, ALockThatCannotBeTakenForAnotherUsersReadableFileIsNoRefusal) {
    // As an ordinary user, with root's readable file in the user's folder: reading it needs no lock of
    // the user's own, and a digest is no reason to refuse it.
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    Sandbox box;
    box.giveToOrdinaryUser();
    writeText(box.data() / "roots.txt", "root's words\n");
    fs::permissions(box.data() / "roots.txt", static_cast<fs::perms>(0444));
    RunOptions asUser;
    asUser.ordinaryUser = true;
    asUser.giveSandbox = false;
    CliResult result =
        box.run({"-q", "-m", "digest", (box.data() / "roots.txt").string()}, "Secret-1", asUser);
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST(CliConcurrentJobsTest, TwoJobsAtOnceOnOneFolderWithWipingNeverLoseAFile) {
    for (const std::string mode : {"encrypt", "auto"}) {
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(mode + ", run " + std::to_string(run));
            Sandbox box;
            std::map<std::string, std::string> contents; // content -> the file it was
            for (int i = 1; i <= 6; ++i) {
                const std::string name = "f" + std::to_string(i);
                writeMixedFile(box.data() / name, 200'000 * static_cast<std::uint64_t>(i), i);
                contents[readText(box.data() / name)] = name;
            }
            const std::vector<std::string> job{
                "-q", "-m", mode, "--set", "aes.turnOnWipingforTempFiles=1", box.data().string()};
            const int first = box.start(job);
            const int second = box.start(job);
            const int firstStatus = Sandbox::wait(first);
            const int secondStatus = Sandbox::wait(second);
            EXPECT_TRUE(firstStatus == 0 || firstStatus == 1) << firstStatus;
            EXPECT_TRUE(secondStatus == 0 || secondStatus == 1) << secondStatus;
            EXPECT_TRUE(listFiles(box.temporaries()).empty());

            // Whatever the two did, every file is there, plain or encrypted, and decrypts to what it was.
            ASSERT_EQ(box.run({"-q", "-m", "decrypt", box.data().string()}).status, 0);
            std::map<std::string, std::string> found;
            for (const auto& name : listFiles(box.data())) {
                found[readText(box.data() / name)] = name;
            }
            for (const auto& [content, name] : contents) {
                EXPECT_EQ(found.count(content), 1u) << name << " is lost";
            }
        }
    }
}
