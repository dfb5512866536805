// What a script reads: a line per failed file on standard error, digest lines on standard output.
#include "CliRunner.h"

#include <algorithm>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        result.push_back(line);
    }
    return result;
}

// The lines that name one file each, without the log's path at the end.
std::vector<std::string> fileLines(const std::string& err) {
    std::vector<std::string> result;
    for (const auto& line : lines(err)) {
        if (line.find("the log is") == std::string::npos) {
            result.push_back(line);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Runs a shell command line; returns its exit status and, in output, what it printed.
int shell(const std::string& command, std::string& output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    output.clear();
    char buffer[512];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    int status = pipe != nullptr ? ::pclose(pipe) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(CliOutputTest, EveryFailedFileIsNamedOnceWithItsReasonAndVerboseNamesTheDoneOnes) {
    Sandbox box;
    writeText(box.data() / "good.txt", "good");
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", (box.data() / "good.txt").string()}).status, 0);
    writeText(box.data() / "plain.txt", "plain");
    writeText(box.data() / "odd\nname's.txt", "odd");
    const std::string folder = box.data().string();
    const std::string notEncrypted = ": File not encrypted (Code: 513)";

    CliResult verbose = box.run({"-q", "-v", "-m", "decrypt", folder});
    EXPECT_EQ(verbose.status, 1);
    EXPECT_THAT(verbose.out, HasSubstr("With 2 error(s)"));
    // One line each, a name with a line break or a quote escaped inside quotes.
    EXPECT_EQ(fileLines(verbose.err),
              (std::vector<std::string>{
                  folder + "/good.txt.aes: done",
                  "quillmarsh-cli: '" + folder + "/odd\\nname\\'s.txt'" + notEncrypted,
                  "quillmarsh-cli: " + folder + "/plain.txt" + notEncrypted,
              }));

    CliResult quiet = box.run({"-q", "-m", "decrypt", folder});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_THAT(quiet.out, HasSubstr("With 3 error(s)"));
    EXPECT_EQ(fileLines(quiet.err), (std::vector<std::string>{
                                        "quillmarsh-cli: '" + folder + "/odd\\nname\\'s.txt'" + notEncrypted,
                                        "quillmarsh-cli: " + folder + "/good.txt" + notEncrypted,
                                        "quillmarsh-cli: " + folder + "/plain.txt" + notEncrypted,
                                    }));
    EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"good.txt", "odd\nname's.txt", "plain.txt"}));
}

struct DigestToolCase {
    std::string digest;
    std::string tool;
    friend void PrintTo(const DigestToolCase& c, std::ostream* os) { *os << c.digest; }
};

class DigestLinesTest : public ::testing::TestWithParam<DigestToolCase> {};

TEST_P(DigestLinesTest, StandardOutputIsCheckedByTheCoreutilsTool) {
    const DigestToolCase& c = GetParam();
    Sandbox box;
    const std::vector<std::pair<std::string, std::uint64_t>> files{
        {"plain.txt", 100},
        {"with space.txt", 1000},
        {"back\\slash.txt", 2000},
        {"line\nbreak.txt", 3000},
        {"carriage\rreturn.txt", 4000},
        {"sub/deep/mixed.bin", 3 * 1024 * 1024 + 5},
        {"empty", 0}};
    std::uint32_t seed = 0;
    for (const auto& [name, size] : files) {
        writeMixedFile(box.data() / name, size, ++seed);
    }
    // A relative path from the data folder: the lines name full paths, checkable from anywhere.
    CliResult result = box.run({"-q", "-m", "digest", "--set", "aes.digestAlgorithm=" + c.digest, "."},
                               "Secret-1", RunOptions{.folder = box.data()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(lines(result.out).size(), files.size()) << result.out;
    EXPECT_THAT(result.out, Not(HasSubstr("OPERATION COMPLETED!")));
    EXPECT_THAT(result.err, HasSubstr("OPERATION COMPLETED!\n\nProcessed 7 file(s)"));
    EXPECT_THAT(result.out, HasSubstr("  " + box.data().string() + "/plain.txt\n"));

    writeText(box.root() / "sums", result.out);
    std::string checked;
    EXPECT_EQ(
        shell("cd / && " + c.tool + " --check --strict '" + (box.root() / "sums").string() + "'", checked), 0)
        << checked << result.out;
    EXPECT_EQ(lines(checked).size(), files.size()) << checked;
    for (const auto& line : lines(checked)) {
        EXPECT_THAT(line, ::testing::EndsWith(": OK"));
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, DigestLinesTest,
                         ::testing::Values(DigestToolCase{"sha1", "sha1sum"},
                                           DigestToolCase{"sha256", "sha256sum"},
                                           DigestToolCase{"sha512", "sha512sum"},
                                           DigestToolCase{"blake2b", "b2sum"}),
                         [](const auto& testInfo) { return testInfo.param.digest; });

TEST(CliOutputTest, DigestModeNamesAFileItCannotReadAndPrintsTheOthers) {
    Sandbox box;
    writeText(box.data() / "readable.txt", "readable");
    writeText(box.data() / "locked.txt", "locked");
    fs::permissions(box.data() / "locked.txt", fs::perms::none);

    // As an ordinary user: root reads everything.
    CliResult result =
        box.run({"-q", "-m", "digest", "--set", "aes.digestAlgorithm=sha256", box.data().string()},
                "Secret-1", RunOptions{.ordinaryUser = true});
    fs::permissions(box.data() / "locked.txt", fs::perms::owner_all);
    EXPECT_EQ(result.status, 1);
    std::string expected;
    ASSERT_EQ(shell("sha256sum '" + (box.data() / "readable.txt").string() + "'", expected), 0);
    EXPECT_EQ(result.out, expected);
    EXPECT_THAT(result.err, HasSubstr("quillmarsh-cli: " + (box.data() / "locked.txt").string() +
                                      ": Unable to digest file: Permission denied (Code: 514)\n"));
    EXPECT_THAT(result.err, HasSubstr("With 1 error(s)"));
}
