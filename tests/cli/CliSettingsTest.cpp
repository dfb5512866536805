// Settings files and the log: what a run reads, what it leaves behind, and what a refusal leaves.
#include "CliRunner.h"
#include "settings/Parameters.h"
#include "settings/SettingsFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillmarsh;
using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A settings file whose mode is digest with SHA-256, so a run without -m shows that it was read.
void writeDigestSettings(const fs::path& file) {
    Parameters settings;
    settings.mainModality = kModeDigest;
    settings.digestAlgorithm = "sha256";
    fs::create_directories(file.parent_path());
    ASSERT_EQ(saveSettingsTo(settings, file), std::nullopt);
}

const char* const kHelloSha256 = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";

} // namespace

TEST(CliSettingsTest, RunsNeverCreateTheSettingsFolders) {
    Sandbox box;
    writeText(box.data() / "a.txt", "hello");
    const fs::path ownSettings = box.root() / "own.xml";
    writeDigestSettings(ownSettings);

    CliResult given = box.run({"-q", "--settings", ownSettings.string(), box.data().string()});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_THAT(given.out, HasSubstr(kHelloSha256));
    CliResult refused =
        box.run({"-q", "--settings", ownSettings.string(), "-m", "encrypt", box.data().string()}, "");
    EXPECT_EQ(refused.status, 2);
    CliResult withoutFile = box.run({"-q", "-m", "digest", box.data().string()});
    ASSERT_EQ(withoutFile.status, 0) << withoutFile.err;
    EXPECT_TRUE(fs::is_empty(box.home())) << ::testing::PrintToString(snapshotTree(box.home()));
}

TEST(CliSettingsTest, TheUsersSettingsFileIsReadWhereTheWindowKeepsIt) {
    Sandbox box;
    writeText(box.data() / "a.txt", "hello");
    writeDigestSettings(box.home() / "Documents" / "Quillmarsh Professional" / "x64" / "quillmarsh.xml");
    const auto before = snapshotTree(box.home());

    CliResult result = box.run({"-q", box.data().string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string(kHelloSha256) + "  " + (box.data() / "a.txt").string() + "\n");
    EXPECT_EQ(snapshotTree(box.home()), before);
}

TEST(CliSettingsTest, RefusedRunsCreateNothingAnywhere) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    struct Case {
        std::vector<std::string> arguments;
        std::string password;
    };
    const std::vector<Case> cases{
        {{"--bogus", "a.txt"}, "Secret-1"},
        {{"-m", "encrypt", "missing.txt", "a.txt"}, "Secret-1"},
        {{"--settings", "missing.xml", "-m", "encrypt", "a.txt"}, "Secret-1"},
        {{"--set", "aes.noSuchKey=1", "-m", "encrypt", "a.txt"}, "Secret-1"},
        {{"--set", "aes.operationMode=CTR", "-m", "encrypt", "a.txt"}, "Secret-1"},
        {{"--set", "aes.includeSearchPattern=\\(unbalanced", "-m", "encrypt", "a.txt"}, "Secret-1"},
        {{"-m", "encrypt", "a.txt"}, ""},
        {{"-m", "encrypt", "--set", "aes.keyLengthEncryption=128", "a.txt"}, "12345678901234567"},
        {{"-m", "encrypt", "--password-file", "nowhere.txt", "a.txt"}, ""},
    };
    const auto before = snapshotTree(box.root());
    for (const Case& c : cases) {
        CliResult result = box.run(c.arguments, c.password, RunOptions{.folder = box.data()});
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(c.arguments) << result.err;
        EXPECT_EQ(snapshotTree(box.root()), before) << ::testing::PrintToString(c.arguments);
    }
}

TEST(CliSettingsTest, DeleteLogFileOnExitRemovesTheLogAtTheEndOfTheRun) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    writeText(box.data() / "b.txt.aes", "not an encrypted file");
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        int status;
    };
    const std::vector<Case> cases{
        {"done", {"-m", "encrypt", (box.data() / "a.txt").string()}, 0},
        {"with an error", {"-m", "decrypt", (box.data() / "b.txt.aes").string()}, 1},
        {"digest", {"-m", "digest", box.data().string()}, 0},
    };
    for (const Case& c : cases) {
        writeText(box.logFile(), "an earlier job's log\n");
        std::vector<std::string> arguments{"-q", "--set", "aes.deleteLogFileOnExit=1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        CliResult result = box.run(arguments);
        EXPECT_EQ(result.status, c.status) << c.name << result.err;
        EXPECT_FALSE(fs::exists(box.logFile())) << c.name;
        EXPECT_THAT(result.err, Not(HasSubstr(box.logFile().string()))) << c.name;
    }

    // Off, the log stays; a refused run leaves the earlier log alone.
    writeText(box.logFile(), "an earlier job's log\n");
    ASSERT_EQ(box.run({"-q", "-m", "digest", box.data().string()}).status, 0);
    EXPECT_THAT(readText(box.logFile()), HasSubstr("EXECUTION SUMMARY"));
    writeText(box.logFile(), "an earlier job's log\n");
    EXPECT_EQ(box.run({"-q", "--set", "aes.deleteLogFileOnExit=1", "-m", "encrypt",
                       (box.data() / "a.txt").string()},
                      "")
                  .status,
              2);
    EXPECT_EQ(readText(box.logFile()), "an earlier job's log\n");
}
