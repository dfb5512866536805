// Stopping a job from outside: every stop signal stops it as Ctrl-C does, with its clean-up, so no
// plaintext outlives it; a stop that comes when every file is done stops nothing; and whatever escapes the
// job ends at its boundary as a failure of the job, never through std::terminate. The test build's fault
// seam sends the signal, or throws, at an exact step of the job.
#include "CliRunner.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

struct SignalCase {
    std::string name;
    int signal;
    int status; // 128 plus the signal, as the shell reports it
};

std::vector<SignalCase> signalCases() {
    return {{"SIGHUP", SIGHUP, 129},
            {"SIGQUIT", SIGQUIT, 131},
            {"SIGTERM", SIGTERM, 143},
            {"SIGINT", SIGINT, 130}};
}

RunOptions seamAt(const std::string& step, const std::string& action, const std::string& path = "") {
    RunOptions options;
    options.faultSeam = true;
    options.timeoutSeconds = 120;
    options.environment = {"QM_FAULT_STEP=" + step, "QM_FAULT_ACTION=" + action};
    if (!path.empty()) {
        options.environment.push_back("QM_FAULT_PATH=" + path);
    }
    return options;
}

// Six encrypted files, and what they decrypt to.
std::vector<std::string> encryptedFiles(const Sandbox& box) {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "part" + std::to_string(i) + ".bin";
        writeMixedFile(box.data() / name, kMiB / 2, static_cast<std::uint32_t>(i + 1));
        names.push_back(name + ".aes");
    }
    EXPECT_EQ(box.run({"-q", "-m", "encrypt", box.data().string()}).status, 0);
    return names;
}

class CliStopSignalTest : public ::testing::TestWithParam<SignalCase> {};

} // namespace

// The terminal closed (SIGHUP), Ctrl-\ (SIGQUIT), SIGTERM or Ctrl-C while a decryption with wiping on
// writes its first plaintext: the job stops, wipes and removes its temporaries, places nothing and exits
// with 128 plus the signal.
TEST_P(CliStopSignalTest, AStopSignalMidJobStopsItCleanly) {
    const SignalCase& c = GetParam();
    Sandbox box;
    const std::vector<std::string> names = encryptedFiles(box);
    const auto before = snapshotTree(box.data());

    CliResult result =
        box.run({"-m", "decrypt", "--set", "aes.turnOnWipingforTempFiles=1", box.data().string()}, "Secret-1",
                seamAt("write", "signal:" + std::to_string(c.signal)));

    ASSERT_NE(result.status, kTimedOut);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_THAT(result.out, StartsWith("USER BREAK!"));
    EXPECT_EQ(listFiles(box.data()), names);
    EXPECT_EQ(snapshotTree(box.data()), before);
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
    const std::string log = readText(box.logFile());
    EXPECT_THAT(log, HasSubstr("User Break"));
    EXPECT_THAT(log, Not(HasSubstr("(Code: ")));
}

// A stop signal that comes when every file is done, while the job disposes of the last source it
// replaced, stops nothing: the report is the done report and the status 0.
TEST_P(CliStopSignalTest, AStopSignalAfterEveryFileIsDoneIsNoBreak) {
    const SignalCase& c = GetParam();
    Sandbox box;
    writeText(box.data() / "a.txt", "a\n");
    writeText(box.data() / "b.txt", "b\n");

    CliResult result =
        box.run({"-m", "encrypt", "--set", "aes.useMultithreading=0", box.data().string()}, "Secret-1",
                seamAt("remove", "signal:" + std::to_string(c.signal), (box.data() / "b.txt").string()));

    ASSERT_NE(result.status, kTimedOut);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, StartsWith("OPERATION COMPLETED!"));
    EXPECT_THAT(result.out, HasSubstr("0 break(s)"));
    EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"a.txt.aes", "b.txt.aes"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStopSignalTest, ::testing::ValuesIn(signalCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// Something no handler of a file expects escapes the job just before the results are placed: the job
// ends as a failure of its own, named, with its clean-up; every source is as it was.
TEST(CliJobBoundaryTest, AnUnexpectedExceptionIsAFailureOfTheJob) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a\n");
    writeText(box.data() / "b.txt", "b\n");
    const auto before = snapshotTree(box.data());

    CliResult result =
        box.run({"-q", "-m", "encrypt", "--set", "aes.turnOnWipingforTempFiles=1", box.data().string()},
                "Secret-1", seamAt("flush", "throw"));

    ASSERT_NE(result.status, kTimedOut);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_THAT(result.err,
                HasSubstr("quillmarsh-cli: the job stopped on an unexpected error: Unknown error\n"));
    EXPECT_THAT(result.out, HasSubstr("The job stopped on an unexpected error"));
    EXPECT_EQ(snapshotTree(box.data()), before);
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
    EXPECT_THAT(readText(box.logFile()), HasSubstr("The job stopped on an unexpected error"));
}

// The results are flushed to disk only when placing them destroys a file. A job that keeps every source
// never reaches the flush (the seam would end it there), and its results are in place.
TEST(CliJobBoundaryTest, AJobThatKeepsEverySourceDoesNotWaitForTheDisk) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a\n");

    CliResult result =
        box.run({"-q", "-m", "encrypt", "--set", "aes.keepOriginalFileAfterEncDec=1", box.data().string()},
                "Secret-1", seamAt("flush", "throw"));

    ASSERT_NE(result.status, kTimedOut);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"a.txt", "a.txt.aes"}));
}
