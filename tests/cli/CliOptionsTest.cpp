// The command line read as GNU tools read theirs.
#include "CliRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(CliOptionsTest, GnuSpellingsRepeatedFlagsAndAnyOrderAreAccepted) {
    // FILE stands for the file each case encrypts.
    const std::vector<std::vector<std::string>> cases{
        {"-q", "-q", "-m", "encrypt", "FILE"},
        {"--mode=encrypt", "--quiet", "--quiet", "FILE"},
        {"-mencrypt", "-q", "FILE"},
        {"-qvmencrypt", "FILE"},
        {"-qv", "-qv", "-m", "encrypt", "FILE"},
        {"FILE", "-m", "encrypt", "-q"},
        {"--mo", "encrypt", "--qui", "FILE"},
        {"-m", "decrypt", "-q", "--mode", "encrypt", "FILE"},
        {"-q", "-m", "encrypt", "--", "-FILE"},
    };
    Sandbox box;
    int number = 0;
    for (auto arguments : cases) {
        const std::string name = "file" + std::to_string(++number) + ".txt";
        bool dashed = false;
        for (auto& a : arguments) {
            if (a == "FILE" || a == "-FILE") {
                dashed = a == "-FILE";
                a = (dashed ? "-" : "") + name;
            }
        }
        const std::string file = (dashed ? "-" : "") + name;
        writeText(box.data() / file, name);
        CliResult result = box.run(arguments, "Secret-1", RunOptions{.folder = box.data()});
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(arguments) << result.err;
        EXPECT_TRUE(fs::exists(box.data() / (file + ".aes"))) << ::testing::PrintToString(arguments);
    }
}

TEST(CliOptionsTest, BadOptionsAreNamedAndRefused) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--bogus", "a.txt"}, "quillmarsh-cli: unrecognized option '--bogus'\n"},
        {{"--pass=x", "a.txt"}, "quillmarsh-cli: option '--pass=x' is ambiguous"},
        {{"-x", "a.txt"}, "quillmarsh-cli: invalid option -- 'x'\n"},
        {{"--quiet=1", "a.txt"}, "quillmarsh-cli: option '--quiet' doesn't allow an argument\n"},
        {{"a.txt", "-m"}, "quillmarsh-cli: option requires an argument -- 'm'\n"},
        {{"-m", "sideways", "a.txt"}, "quillmarsh-cli: unknown mode 'sideways'"},
        {{"--set", "novalue", "a.txt"}, "quillmarsh-cli: --set needs KEY=VALUE, got 'novalue'\n"},
        {{"-m", "encrypt"}, "quillmarsh-cli: no file or folder given\n"},
    };
    const auto before = snapshotTree(box.root());
    for (const Case& c : cases) {
        CliResult result = box.run(c.arguments, "Secret-1", RunOptions{.folder = box.data()});
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_THAT(result.err, HasSubstr("Try 'quillmarsh-cli --help'.\n"));
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(snapshotTree(box.root()), before) << c.message;
    }
}
