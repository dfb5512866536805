// The engine never loses a file: collisions of result names, results over their own source, a Cancel
// with wiping on, sources that change during the job, links, permissions and the activity log, each
// through the real program, as root and as an ordinary user.
#include "CliRunner.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Waits until the job writes its first temporary (it is then well inside its work).
void waitForTemporaries(const Sandbox& box) {
    for (int i = 0; i < 600 && listFiles(box.temporaries()).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::string> quiet(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "-q");
    return arguments;
}

} // namespace

TEST(CliSafetyTest, AutomaticModeRefusesAFileBesideItsOwnEarlierEncryption) {
    Sandbox box;
    writeText(box.data() / "a.txt", "first version");
    ASSERT_EQ(box.run(quiet({"-m", "encrypt", (box.data() / "a.txt").string()})).status, 0);
    writeText(box.data() / "a.txt", "second version");
    const std::string encrypted = readText(box.data() / "a.txt.aes");

    CliResult result = box.run(quiet({"-m", "auto", box.data().string()}));

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(readText(box.data() / "a.txt"), "second version");
    EXPECT_EQ(readText(box.data() / "a.txt.aes"), encrypted);
    EXPECT_THAT(result.out, HasSubstr("With 2 error(s)"));
    const std::string log = readText(box.logFile());
    EXPECT_THAT(log,
                HasSubstr("a.txt => Unable to reduce: the result would replace " +
                          (box.data() / "a.txt.aes").string() + ", another file of this job (Code: 517)"));
    EXPECT_THAT(log, HasSubstr("a.txt.aes => Unable to reduce: the result would replace " +
                               (box.data() / "a.txt").string() + ", another file of this job (Code: 517)"));
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

TEST(CliSafetyTest, EncryptionRefusesAResultNamedLikeAnotherFileOfTheJob) {
    Sandbox box;
    writeText(box.data() / "n", "the data of n");
    writeText(box.data() / "n.aes", "a plain file that happens to end in .aes");
    CliResult result = box.run(quiet({"-m", "encrypt", box.data().string()}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(readText(box.data() / "n"), "the data of n");
    EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"n", "n.aes.aes"}));
    ASSERT_EQ(box.run(quiet({"-m", "decrypt", (box.data() / "n.aes.aes").string()})).status, 0);
    EXPECT_EQ(readText(box.data() / "n.aes"), "a plain file that happens to end in .aes");
}

TEST(CliSafetyTest, TwoFilesThatRestoreOneNameInOneJobKeepTheSecondEncrypted) {
    Sandbox box;
    for (const char* version : {"one", "two"}) {
        writeText(box.data() / "a.txt", version);
        ASSERT_EQ(box.run(quiet({"-m", "encrypt", (box.data() / "a.txt").string()})).status, 0);
        fs::rename(box.data() / "a.txt.aes", box.data() / (std::string("x-") + version + ".aes"));
    }
    const std::string second = readText(box.data() / "x-two.aes");
    CliResult result = box.run(quiet({"-m", "decrypt", box.data().string()}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"a.txt", "x-two.aes"}));
    EXPECT_EQ(readText(box.data() / "a.txt"), "one"); // the first by path keeps the name
    EXPECT_EQ(readText(box.data() / "x-two.aes"), second);
    EXPECT_THAT(readText(box.logFile()),
                HasSubstr("x-two.aes => Unable to reduce: the result would replace the "
                          "result of " +
                          (box.data() / "x-one.aes").string() + " (Code: 517)"));
}

TEST(CliSafetyTest, AResultOverItsSourceInAReadOnlyFolderKeepsTheSource) {
    // As an ordinary user: the folder really refuses every rename, so nothing can be placed.
    Sandbox box;
    const std::string content = "private notes\n";
    writeText(box.data() / "locked" / "report", content);
    box.giveToOrdinaryUser();
    fs::permissions(box.data() / "locked", static_cast<fs::perms>(0555));
    RunOptions asUser;
    asUser.ordinaryUser = true;
    asUser.giveSandbox = false;
    CliResult result =
        box.run(quiet({"-m", "encrypt", "--set", "aes.filenameExtension=0", "--set",
                       "aes.turnOnWipingforTempFiles=1", (box.data() / "locked" / "report").string()}),
                "Secret-1", asUser);
    fs::permissions(box.data() / "locked", static_cast<fs::perms>(0755));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(readText(box.data() / "locked" / "report"), content);
    EXPECT_EQ(listFiles(box.data() / "locked"), std::vector<std::string>{"report"});
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

TEST(CliSafetyTest, AReadOnlySourceIsReplacedInPlaceWhenForcedToNormal) {
    Sandbox box;
    writeText(box.data() / "report", "read-only notes\n");
    fs::permissions(box.data() / "report", fs::perms::owner_read);
    box.giveToOrdinaryUser();
    RunOptions asUser;
    asUser.ordinaryUser = true;
    asUser.giveSandbox = false;
    const std::vector<std::string> inPlace{"--set", "aes.filenameExtension=0",
                                           "--set", "aes.turnOnWipingforTempFiles=1",
                                           "--set", "aes.forceFileAttribToNorm=1"};
    auto with = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin() + 2, inPlace.begin(), inPlace.end());
        return quiet(arguments);
    };
    CliResult encrypted =
        box.run(with({"-m", "encrypt", (box.data() / "report").string()}), "Secret-1", asUser);
    EXPECT_EQ(encrypted.status, 0) << encrypted.err << readText(box.logFile());
    EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"report"});
    EXPECT_NE(readText(box.data() / "report"), "read-only notes\n");
    CliResult decrypted =
        box.run(with({"-m", "decrypt", (box.data() / "report").string()}), "Secret-1", asUser);
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(readText(box.data() / "report"), "read-only notes\n");
}

TEST(CliSafetyTest, ASourceTheUserMayNotWipeIsKeptBesideItsResult) {
    // As an ordinary user, with a file of root's in the user's folder: the result is placed, the source
    // cannot be wiped, and both stay, the result named in the log.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    Sandbox box;
    box.giveToOrdinaryUser();
    writeText(box.data() / "roots.txt", "root's words\n");
    RunOptions asUser;
    asUser.ordinaryUser = true;
    asUser.giveSandbox = false;
    CliResult result = box.run(quiet({"-m", "encrypt", "--set", "aes.turnOnWipingforTempFiles=1",
                                      (box.data() / "roots.txt").string()}),
                               "Secret-1", asUser);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(readText(box.data() / "roots.txt"), "root's words\n");
    EXPECT_TRUE(fs::exists(box.data() / "roots.txt.aes"));
    EXPECT_THAT(readText(box.logFile()),
                HasSubstr("the result is kept as " + (box.data() / "roots.txt.aes").string()));
}

TEST(CliSafetyTest, CtrlCWithWipingOnLeavesNoTemporaryAndIsABreakNotAnError) {
    Sandbox box;
    writeMixedFile(box.data() / "big.bin", 96 * kMiB);
    fs::copy_file(box.data() / "big.bin", box.root() / "original.bin");
    int pid = box.start({"-m", "encrypt", "--set", "aes.turnOnWipingforTempFiles=1", "--set",
                         "aes.algorithmCompression=bzip2", (box.data() / "big.bin").string()});
    waitForTemporaries(box);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(pid, SIGINT);
    EXPECT_EQ(Sandbox::wait(pid), 130);
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
    EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"big.bin"});
    EXPECT_TRUE(sameContent(box.data() / "big.bin", box.root() / "original.bin"));
    const std::string log = readText(box.logFile());
    EXPECT_THAT(log, HasSubstr("With 0 error(s), 0 warning(s), 1 break(s)"));
    EXPECT_THAT(log, Not(HasSubstr("Unable to")));
}

TEST(CliSafetyTest, ASourceThatGrowsDuringItsJobIsKeptAndItsResultRemoved) {
    Sandbox box;
    const fs::path source = box.data() / "growing.log";
    writeMixedFile(source, 64 * kMiB);
    const auto sizeBefore = fs::file_size(source);
    int pid = box.start({"-m", "encrypt", source.string()});
    waitForTemporaries(box);
    std::ofstream(source, std::ios::binary | std::ios::app) << "a line written while the job ran\n";
    EXPECT_EQ(Sandbox::wait(pid), 1);
    EXPECT_EQ(fs::file_size(source), sizeBefore + 33);
    EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"growing.log"});
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
    EXPECT_THAT(readText(box.logFile()),
                HasSubstr("growing.log => File changed while it was processed (Code: 518)"));
}

TEST(CliSafetyTest, ALinkInADroppedFolderIsEncryptedButItsTargetIsNeverWiped) {
    Sandbox box;
    writeText(box.data() / "outside.txt", "the real file\n");
    fs::create_directories(box.data() / "dropped");
    fs::create_symlink(box.data() / "outside.txt", box.data() / "dropped" / "link.txt");
    CliResult result = box.run(quiet(
        {"-m", "encrypt", "--set", "aes.turnOnWipingforTempFiles=1", (box.data() / "dropped").string()}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readText(box.data() / "outside.txt"), "the real file\n");
    EXPECT_FALSE(fs::is_symlink(box.data() / "dropped" / "link.txt"));
    EXPECT_EQ(listFiles(box.data() / "dropped"), std::vector<std::string>{"link.txt.aes"});
    EXPECT_THAT(readText(box.logFile()),
                HasSubstr("its target " + (box.data() / "outside.txt").string() + " is left in place"));
    ASSERT_EQ(box.run(quiet({"-m", "decrypt", (box.data() / "dropped").string()})).status, 0);
    EXPECT_EQ(readText(box.data() / "dropped" / "link.txt"), "the real file\n");
}

TEST(CliSafetyTest, PermissionsSurviveARoundTrip) {
    ::umask(022);
    Sandbox box;
    const std::pair<const char*, unsigned> files[] = {
        {"private.txt", 0600}, {"script.sh", 0755}, {"shared.txt", 0644}, {"everyone.txt", 0666}};
    for (const auto& [name, mode] : files) {
        writeText(box.data() / name, name);
        fs::permissions(box.data() / name, static_cast<fs::perms>(mode));
    }
    ASSERT_EQ(box.run(quiet({"-m", "encrypt", box.data().string()})).status, 0);
    for (const auto& [name, mode] : files) {
        EXPECT_EQ(modeOf(box.data() / (std::string(name) + ".aes")), mode & ~022u) << name;
    }
    ASSERT_EQ(box.run(quiet({"-m", "decrypt", box.data().string()})).status, 0);
    for (const auto& [name, mode] : files) {
        EXPECT_EQ(modeOf(box.data() / name), mode & ~022u) << name;
    }
}

// A settings file naming the given log, as the window would have saved it.
fs::path settingsNamingLog(const Sandbox& box, const fs::path& log) {
    std::string text = readText(fs::path(QUILLMARSH_TEST_DATA_DIR) / "settings" / "version20.xml");
    const std::string logKey = "<aes.logFilename>";
    const auto begin = text.find(logKey) + logKey.size();
    text.replace(begin, text.find("</aes.logFilename>") - begin, log.string());
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"<aes.turnOnFileLogging>0<", "<aes.turnOnFileLogging>1<"},
          {"<aes.deleteLogFileOnExit>1<", "<aes.deleteLogFileOnExit>0<"}}) {
        text.replace(text.find(from), from.size(), to);
    }
    writeText(box.root() / "settings.xml", text);
    return box.root() / "settings.xml";
}

TEST(CliSafetyTest, TheDefaultLogIsTheUsersOwnAndALinkAtTheLogPathIsNeverFollowed) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    writeText(box.root() / "victim.txt", "someone else's file\n");
    fs::create_symlink(box.root() / "victim.txt", box.root() / "planted.log");
    RunOptions options;
    options.sandboxLog = false;
    options.environment = {"XDG_STATE_HOME=" + (box.root() / "state").string()};

    // Named on the command line, a planted link refuses the run; named in the settings file, it is
    // replaced by the user's own log. Either way the file it points to is never touched.
    CliResult refused =
        box.run(quiet({"-m", "digest", "--set", "aes.logFilename=" + (box.root() / "planted.log").string(),
                       (box.data() / "a.txt").string()}),
                "Secret-1", options);
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.err, HasSubstr("aes.logFilename"));
    CliResult result = box.run(
        quiet({"-m", "digest", "--settings", settingsNamingLog(box, box.root() / "planted.log").string(),
               (box.data() / "a.txt").string()}),
        "Secret-1", options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readText(box.root() / "victim.txt"), "someone else's file\n");
    const fs::path log = box.root() / "state" / "quillmarsh" / "aeslog.txt";
    EXPECT_THAT(readText(log), HasSubstr("EXECUTION SUMMARY"));
    EXPECT_EQ(modeOf(log), 0600u);
    EXPECT_EQ(modeOf(log.parent_path()), 0700u);
    EXPECT_EQ(modeOf(box.root() / "state"), 0700u);
}

TEST(CliSafetyTest, AnotherUsersLogIsNeverTruncated) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    const fs::path settings = settingsNamingLog(box, box.root() / "shared" / "aeslog.txt");
    box.giveToOrdinaryUser();
    fs::create_directories(box.root() / "shared");
    fs::permissions(box.root() / "shared", static_cast<fs::perms>(01777));
    writeText(box.root() / "shared" / "aeslog.txt", "root's log\n");
    fs::permissions(box.root() / "shared" / "aeslog.txt", static_cast<fs::perms>(0666));
    RunOptions options;
    options.ordinaryUser = true;
    options.giveSandbox = false;
    options.sandboxLog = false;
    options.environment = {"XDG_STATE_HOME=" + (box.root() / "home" / "state").string()};
    CliResult result =
        box.run(quiet({"-m", "digest", "--settings", settings.string(), (box.data() / "a.txt").string()}),
                "Secret-1", options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readText(box.root() / "shared" / "aeslog.txt"), "root's log\n");
    EXPECT_THAT(readText(box.root() / "home" / "state" / "quillmarsh" / "aeslog.txt"),
                HasSubstr("EXECUTION SUMMARY"));
}
