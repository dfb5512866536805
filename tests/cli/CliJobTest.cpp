/*
 * Runs the command-line program on sandboxed folders and checks what each job leaves behind:
 * files, names, times, log lines, summaries and exit statuses. Each test builds its own Sandbox,
 * writes plain files into its data folder, and calls run with arguments and, where given, a
 * password as the second argument; the result carries the status and both output streams. The
 * expectations use status 0 for a clean run, 1 when some files failed while the others went on,
 * and 2 for refusals that touch nothing. Helpers build a tree of files with distinct sizes and
 * times, copy it with its times, and compare two trees by content and time.
 */
#include "CliRunner.h"
#include "common/SingleFile.h"
#include "crypto/BlockFinder.h"
#include "crypto/KeyDerivation.h"
#include "platform/FileStatus.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

using namespace quillmarsh;
using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// A small tree of plain files with distinct sizes and last-write times.
void makeTree(const fs::path& folder) {
    writeText(folder / "empty.txt", "");
    writeText(folder / "one.bin", "x");
    writeMixedFile(folder / "notes.txt", 5000, 1);
    writeMixedFile(folder / "sub" / "deep" / "archive.zip", 70000, 2);
    writeMixedFile(folder / "sub" / "photo.raw", 3 * kMiB + 17, 3);
    // Whole seconds: that is what the format keeps.
    std::int64_t time = currentTimeSeconds();
    // Each file gets a time one day earlier than the one before it in listFiles order, so no two
    // share a time and a restored time cannot match by chance.
    for (const auto& name : listFiles(folder)) {
        time -= 86400;
        setLastWriteTime(folder / name, time);
    }
}

fs::path copyTree(const fs::path& from, const fs::path& to) {
    // fs::copy is not required to carry last-write times over, so the loop sets each copy's time
    // from its source; copy_symlinks copies links as links.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    for (const auto& name : listFiles(from)) {
        setLastWriteTime(to / name, readFileStatus(from / name).lastWriteTime);
    }
    return to;
}

void expectSameTree(const fs::path& expected, const fs::path& actual) {
    // An ASSERT here ends only this helper, not the calling test; checks after the call still run.
    ASSERT_EQ(listFiles(expected), listFiles(actual));
    for (const auto& name : listFiles(expected)) {
        EXPECT_TRUE(sameContent(expected / name, actual / name)) << name;
        EXPECT_EQ(readFileStatus(expected / name).lastWriteTime, readFileStatus(actual / name).lastWriteTime)
            << name;
    }
}

// Appending .aes can change the order: "a" sorts before "a-b", but "a-b.aes" sorts before "a.aes"
// because '-' comes before '.', so the list is sorted again.
std::vector<std::string> encryptedNames(const std::vector<std::string>& plainNames) {
    std::vector<std::string> names;
    for (const auto& n : plainNames) {
        names.push_back(n + ".aes");
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

struct ModeCase {
    std::string name;
    std::vector<std::string> settings;
    // PrintTo makes gtest show the case's name in messages instead of the raw bytes of the struct.
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class RoundTripTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RoundTripTest, EncryptThenDecryptRestoresBytesNamesAndTimes) {
    Sandbox box;
    makeTree(box.data() / "work");
    // A copy with the same times, kept outside the data folder, so the reference survives the
    // in-place encryption.
    fs::path original = copyTree(box.data() / "work", box.root() / "original");
    std::vector<std::string> extra = GetParam().settings;

    std::vector<std::string> encrypt{"-q", "-m", "encrypt"};
    encrypt.insert(encrypt.end(), extra.begin(), extra.end());
    encrypt.push_back((box.data() / "work").string());
    CliResult encrypted = box.run(encrypt);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err << encrypted.out;
    // Five is the number of files makeTree writes.
    EXPECT_THAT(encrypted.out, HasSubstr("OPERATION COMPLETED!\n\nProcessed 5 file(s)"));
    // Each file is replaced in place by its name plus .aes; no plain file remains.
    EXPECT_EQ(listFiles(box.data() / "work"), encryptedNames(listFiles(original)));

    std::vector<std::string> decrypt{"-q", "-m", "decrypt"};
    decrypt.insert(decrypt.end(), extra.begin(), extra.end());
    decrypt.push_back((box.data() / "work").string());
    CliResult decrypted = box.run(decrypt);
    ASSERT_EQ(decrypted.status, 0) << decrypted.err << decrypted.out;
    expectSameTree(original, box.data() / "work");
    // Both jobs must leave no temporaries behind.
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

// Each case's --set pairs go to both the encrypt and the decrypt run; the lambda names each
// instance after its case, so names must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, RoundTripTest,
    ::testing::Values(ModeCase{"defaults", {}},
                      ModeCase{"ctrGzipSerpent",
                               {"--set", "aes.operationMode=ctr", "--set", "aes.algorithmCompression=gzip",
                                "--set", "aes.encryptionAlgorithm=serpent"}},
                      ModeCase{"ecbNoCompression128",
                               {"--set", "aes.operationMode=ecb", "--set", "aes.applyCompressionBeforeEnc=0",
                                "--set", "aes.keyLengthEncryption=128"}},
                      ModeCase{"sequentialWipingTempsBeside",
                               {"--set", "aes.useMultithreading=0", "--set", "aes.turnOnWipingforTempFiles=1",
                                "--set", "aes.tempPath="}},
                      ModeCase{"blake2bDigestRc6Ofb",
                               {"--set", "aes.digestForEncryption=blake2b", "--set",
                                "aes.encryptionAlgorithm=rc6", "--set", "aes.operationMode=ofb", "--set",
                                "aes.algorithmCompression=lzma"}}),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST(CliJobTest, MangledNamesAreRandomAndRestoredOnDecryption) {
    Sandbox box;
    writeText(box.data() / "secret-plan.txt", "plan");
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", "--set", "aes.filenameMangling=1", box.data().string()}).status,
              0);
    auto names = listFiles(box.data());
    ASSERT_EQ(names.size(), 1u);
    // The mangled name is 36 lower-case hex digits and dashes, then .aes; decryption brings the
    // original name back.
    EXPECT_TRUE(std::regex_match(names[0], std::regex("[0-9a-f-]{36}\\.aes"))) << names[0];
    ASSERT_EQ(box.run({"-q", "-m", "decrypt", box.data().string()}).status, 0);
    EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"secret-plan.txt"});
    EXPECT_EQ(readText(box.data() / "secret-plan.txt"), "plan");
}

TEST(CliJobTest, AutomaticModeDecryptsOwnFilesAndEncryptsEverythingElse) {
    Sandbox box;
    writeText(box.data() / "mine.txt", "mine");
    writeText(box.data() / "theirs.txt", "theirs");
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", (box.data() / "mine.txt").string()}).status, 0);
    // The second argument to run is the password, so theirs.txt is encrypted under a different one
    // than the other runs use.
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", (box.data() / "theirs.txt").string()}, "Other-2").status, 0);
    writeText(box.data() / "plain.txt", "plain");

    // Auto mode decrypts what its password opens (mine.txt), encrypts plain files, and treats
    // theirs.txt.aes, which it cannot open, as a plain file, encrypting it again.
    CliResult result = box.run({"-q", "-m", "auto", box.data().string()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(listFiles(box.data()),
              (std::vector<std::string>{"mine.txt", "plain.txt.aes", "theirs.txt.aes.aes"}));
    EXPECT_EQ(readText(box.data() / "mine.txt"), "mine");
}

TEST(CliJobTest, AlreadyEncryptedAndNotEncryptedFilesFailAloneWithTheirMessages) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", (box.data() / "a.txt").string()}).status, 0);
    auto before = readText(box.data() / "a.txt.aes");

    // Encrypting an already encrypted file fails with status 1, one counted error and a log line,
    // and leaves the file as it was.
    CliResult again = box.run({"-q", "-m", "encrypt", (box.data() / "a.txt.aes").string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_THAT(again.out, HasSubstr("With 1 error(s)"));
    // The log line ends with a space before the newline, matched literally.
    EXPECT_THAT(readText(box.logFile()), HasSubstr("a.txt.aes => File already encrypted (Code: 512) \n"));
    EXPECT_EQ(readText(box.data() / "a.txt.aes"), before);

    writeText(box.data() / "b.txt", "b");
    writeText(box.data() / "c.txt", "c");
    // The folder run decrypts a.txt.aes and counts b.txt and c.txt as errors; all three are
    // processed.
    CliResult plain = box.run({"-q", "-m", "decrypt", box.data().string()});
    EXPECT_EQ(plain.status, 1);
    EXPECT_THAT(plain.out, HasSubstr("Processed 3 file(s)"));
    EXPECT_THAT(plain.out, HasSubstr("With 2 error(s)"));
    EXPECT_THAT(readText(box.logFile()), HasSubstr("b.txt => File not encrypted (Code: 513) \n"));
    EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST(CliJobTest, DamagedFileFailsAloneAndTheOthersComplete) {
    Sandbox box;
    for (int i = 0; i < 6; ++i) {
        // Six files, each about 10 kB, with sizes and seeds of their own.
        writeMixedFile(box.data() / ("f" + std::to_string(i) + ".bin"), 10000 + i, i);
    }
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", box.data().string()}).status, 0);
    // One byte of the body flipped: the header still reads, the body does not.
    {
        // The stream closes at the end of the block, so the change is on disk before decryption
        // runs.
        std::fstream damaged(box.data() / "f3.bin.aes", std::ios::in | std::ios::out | std::ios::binary);
        // Inverted, so the byte changes whatever the random ciphertext held there.
        damaged.seekg(3000);
        char byte = static_cast<char>(damaged.get());
        damaged.seekp(3000);
        damaged.put(static_cast<char>(~byte));
    }
    // Only f3 fails: it stays encrypted, the other five are restored, standard error points to the
    // log, and no temporaries remain.
    CliResult result = box.run({"-q", "-m", "decrypt", box.data().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr("Processed 6 file(s)"));
    EXPECT_THAT(result.out, HasSubstr("With 1 error(s), 0 warning(s), 0 break(s)"));
    auto names = listFiles(box.data());
    EXPECT_EQ(names,
              (std::vector<std::string>{"f0.bin", "f1.bin", "f2.bin", "f3.bin.aes", "f4.bin", "f5.bin"}));
    EXPECT_THAT(result.err, HasSubstr(box.logFile().string()));
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

TEST(CliJobTest, RefusalsTouchNothing) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    struct Case {
        std::vector<std::string> arguments;
        std::string password;
        std::string message;
    };
    // Each case pairs arguments and a password with text standard error must contain; the
    // 17-character password is longer than the 16 bytes of a 128-bit key, and CTR is refused while
    // ctr is accepted elsewhere.
    std::vector<Case> cases{
        {{"-m", "encrypt"}, "", "Passwords are empty or don't match each other."},
        {{"-m", "encrypt", "--set", "aes.keyLengthEncryption=128"},
         "12345678901234567",
         "Secret key's overtaking KeyLen size."},
        {{"-m", "encrypt", "--set", "aes.includeSearchPattern=\\(unbalanced"}, "Secret-1", "include"},
        {{"-m", "encrypt", "--set", "aes.operationMode=CTR"}, "Secret-1", "aes.operationMode"},
        {{"-m", "encrypt", "--set", "aes.noSuchKey=1"}, "Secret-1", "unknown setting"},
        {{"-m", "sideways"}, "Secret-1", "unknown mode"},
    };
    // The folder path goes last; all cases share one sandbox, so a.txt must still be the only file
    // after each of them.
    for (auto& c : cases) {
        c.arguments.push_back(box.data().string());
        CliResult result = box.run(c.arguments, c.password);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"a.txt"});
    }
}

// The digest the coreutils tool prints for a file, in upper case.
std::string toolDigest(const std::string& tool, const fs::path& file) {
    // Keeps the text before the first space, where these tools end the digest, and upper-cases it
    // to match the log.
    std::string command = tool + " '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    std::string digest = output.substr(0, output.find(' '));
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return digest;
}

TEST(CliJobTest, DigestModeMatchesStandardTools) {
    Sandbox box;
    writeText(box.data() / "check.txt", "123456789");
    writeText(box.data() / "empty.txt", "");
    writeMixedFile(box.data() / "mixed.bin", 5 * kMiB + 3);
    struct Case {
        std::string digest;
        std::string tool;
    };
    // crc32 has no coreutils tool, so known values serve for two files and mixed.bin goes
    // unchecked.
    for (const Case& c : std::vector<Case>{{"sha1", "sha1sum"},
                                           {"sha256", "sha256sum"},
                                           {"sha512", "sha512sum"},
                                           {"blake2b", "b2sum"},
                                           {"crc32", ""}}) {
        CliResult result =
            box.run({"-q", "-m", "digest", "--set", "aes.digestAlgorithm=" + c.digest, box.data().string()});
        ASSERT_EQ(result.status, 0) << result.err;
        // The log grows over the loop, but each expected line names its algorithm, so lines of
        // earlier runs cannot match.
        std::string log = readText(box.logFile());
        for (const std::string name : {"check.txt", "empty.txt", "mixed.bin"}) {
            std::string expected = c.tool.empty() ? "" : toolDigest(c.tool, box.data() / name);
            if (c.tool.empty() && name != "mixed.bin") {
                // The CRC-32 check value of "123456789" and of empty input, most significant byte first.
                expected = name == "check.txt" ? "CBF43926" : "00000000";
            }
            if (!expected.empty()) {
                EXPECT_THAT(log, HasSubstr(name + " => Digest (" + c.digest + ") " + expected + "\n")) << log;
            }
        }
        // Digest mode leaves the files as they were.
        EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"check.txt", "empty.txt", "mixed.bin"}));
    }
}

TEST(CliJobTest, EachRunAddsToTheLogInsteadOfEmptyingIt) {
    Sandbox box;
    writeText(box.data() / "a.txt", "first\n");
    writeText(box.data() / "b.txt", "second\n");
    writeText(box.logFile(), "the window's job of the day\n");
    ASSERT_EQ(box.run({"-q", "-m", "digest", (box.data() / "a.txt").string()}).status, 0);
    ASSERT_EQ(box.run({"-q", "-m", "digest", (box.data() / "b.txt").string()}).status, 0);
    const std::string log = readText(box.logFile());
    // rfind at position 0 succeeds only when the earlier text is still at the very start.
    EXPECT_EQ(log.rfind("the window's job of the day\n", 0), 0u) << log;
    const auto first = log.find((box.data() / "a.txt").string() + " => Digest (sha1) ");
    const auto second = log.find((box.data() / "b.txt").string() + " => Digest (sha1) ");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    // The first run's line must come before the second's.
    EXPECT_LT(first, second);
}

TEST(CliJobTest, LogLinesFollowTheVerbosity) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    // A date and time, with optional microseconds, opening each log line.
    const std::string stamp = "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{6})?";
    struct Case {
        std::string level;
        bool infoLines;
        bool resultLine;
    };
    // The log is not emptied between runs, so a line one level writes stays visible to later
    // cases; cases expecting a line to be absent must come before those that write it.
    for (const Case& c : std::vector<Case>{{"essential", false, false},
                                           {"minimal", false, true},
                                           {"standard", true, true},
                                           {"full", true, true}}) {
        // Encrypt and decrypt alternate so each run finds a.txt in a state it can work on: plain,
        // encrypted, plain, encrypted.
        std::string mode = c.level == "essential" || c.level == "standard" ? "encrypt" : "decrypt";
        CliResult result =
            box.run({"-q", "-m", mode, "--set", "aes.logVerboseLevelParam=" + c.level, box.data().string()});
        ASSERT_EQ(result.status, 0) << result.err;
        std::string log = readText(box.logFile());
        std::smatch m;
        EXPECT_EQ(std::regex_search(log, m,
                                    std::regex("(^|\n)" + stamp + " \\(info\\) [^\n]* => Mapped \\(1\\)\n")),
                  c.infoLines)
            << c.level << "\n"
            << log;
        EXPECT_EQ(std::regex_search(
                      log, m, std::regex("(^|\n)" + stamp + " \\(info\\) [^\n]* => (En|De)crypted to ")),
                  c.resultLine)
            << c.level << "\n"
            << log;
        // Every level writes the execution summary.
        EXPECT_THAT(log, HasSubstr("\n----------EXECUTION SUMMARY----------\nProcessed 1 file(s)"));
        EXPECT_THAT(
            log, HasSubstr("\n# Multithreading was turned on\n# Block partitioning feature was turned off\n"
                           "-------------------------------------\n\n"));
    }
}

TEST(CliJobTest, LoggingOffWritesNoLog) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    ASSERT_EQ(
        box.run({"-q", "-m", "encrypt", "--set", "aes.turnOnFileLogging=0", box.data().string()}).status, 0);
    // With logging off, no log file is created at all.
    EXPECT_FALSE(fs::exists(box.logFile()));
}

TEST(CliJobTest, EmptyFolderReportsNothing) {
    Sandbox box;
    // An empty folder is a successful run with every count zero.
    CliResult result = box.run({"-q", "-m", "encrypt", box.data().string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.out,
                HasSubstr("Processed 0 file(s), 0 bytes\nWith 0 error(s), 0 warning(s), 0 break(s)"));
}
