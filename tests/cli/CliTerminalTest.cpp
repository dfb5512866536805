// The password prompt on a real (pseudo-)terminal: no echo, and the terminal given back as it was.
#include "CliRunner.h"
#include "TerminalRun.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(CliTerminalTest, TypedPasswordIsNeverEchoedAndAskedTwiceOnlyForEncryption) {
    Sandbox box;
    writeText(box.data() / "a.txt", "typed");

    TerminalRun encrypt(box, {"-q", "-m", "encrypt", (box.data() / "a.txt").string()});
    ASSERT_TRUE(encrypt.waitForOutput("Password: ")) << encrypt.output();
    // Typed only once echo is off: switching it off discards what was typed before.
    ASSERT_TRUE(encrypt.waitForEcho(false));
    encrypt.type("Typed-7\n");
    ASSERT_TRUE(encrypt.waitForOutput("Re-type password: ")) << encrypt.output();
    ASSERT_TRUE(encrypt.waitForEcho(false));
    encrypt.type("Typed-7\n");
    EXPECT_EQ(encrypt.wait(), 0) << encrypt.output();
    EXPECT_TRUE(encrypt.echoOn());
    EXPECT_THAT(encrypt.output(), Not(HasSubstr("Typed-7")));
    EXPECT_THAT(encrypt.output(), HasSubstr("OPERATION COMPLETED!"));
    EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"a.txt.aes"});

    TerminalRun decrypt(box, {"-q", "-m", "decrypt", (box.data() / "a.txt.aes").string()});
    ASSERT_TRUE(decrypt.waitForOutput("Password: ")) << decrypt.output();
    ASSERT_TRUE(decrypt.waitForEcho(false));
    decrypt.type("Typed-7\n");
    EXPECT_EQ(decrypt.wait(), 0) << decrypt.output();
    EXPECT_THAT(decrypt.output(), Not(HasSubstr("Re-type")));
    EXPECT_EQ(readText(box.data() / "a.txt"), "typed");
}

struct PromptStopCase {
    std::string name;
    int prompts; // answered before the stop
    bool ctrlC;  // typed on the terminal, else a signal sent to the program
    int signal;
    int status;
    friend void PrintTo(const PromptStopCase& c, std::ostream* os) { *os << c.name; }
};

class PromptStopTest : public ::testing::TestWithParam<PromptStopCase> {};

TEST_P(PromptStopTest, GivesTheTerminalBackWithEchoAndTouchesNothing) {
    const PromptStopCase& c = GetParam();
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    const auto before = snapshotTree(box.root());

    TerminalRun run(box, {"-q", "-m", "encrypt", (box.data() / "a.txt").string()});
    ASSERT_TRUE(run.waitForOutput("Password: ")) << run.output();
    ASSERT_TRUE(run.waitForEcho(false));
    if (c.prompts == 1) {
        run.type("Half-typed\n");
        ASSERT_TRUE(run.waitForOutput("Re-type password: ")) << run.output();
        ASSERT_TRUE(run.waitForEcho(false));
    }
    run.type("Half");
    if (c.ctrlC) {
        run.type("\x03");
    } else {
        run.sendSignal(c.signal);
    }
    EXPECT_EQ(run.wait(), c.status) << run.output();
    EXPECT_TRUE(run.echoOn());
    EXPECT_THAT(run.output(), Not(HasSubstr("OPERATION COMPLETED!")));
    EXPECT_EQ(snapshotTree(box.root()), before);
}

INSTANTIATE_TEST_SUITE_P(Stops, PromptStopTest,
                         ::testing::Values(PromptStopCase{"CtrlCAtFirstPrompt", 0, true, SIGINT, 130},
                                           PromptStopCase{"CtrlCAtSecondPrompt", 1, true, SIGINT, 130},
                                           PromptStopCase{"SigtermAtFirstPrompt", 0, false, SIGTERM, 143}),
                         [](const auto& testInfo) { return testInfo.param.name; });
