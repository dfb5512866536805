// Paths on the window program's command line, as a terminal or a file manager gives them: the window
// starts as usual and runs a job on them in its current mode, as a drop of them would. A window manager
// runs, as on the desktop a file manager starts the program from.
#include "ChildProcess.h"
#include "WindowProgram.h"
#include "XDisplay.h"
#include "XInput.h"
#include "XServers.h"

#include <gmock/gmock.h>

namespace quillmarsh::e2e {

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class GivenPathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sandbox = std::make_unique<Sandbox>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        x = std::make_unique<XDisplay>();
        windowManager = std::make_unique<WindowManager>(*x);
        sandbox->writeSettings({.mode = 4}); // Digest
    }

    void start(const StartCommand& command) {
        program = std::make_unique<WindowProgram>(*x, *sandbox, command);
        ASSERT_NE(program->mainWindow(), 0u);
    }

    // Waits for the job's report box and answers it.
    void answerReport() {
        const XWindow report = program->waitForWindow("REPORT SUMMARY");
        ASSERT_NE(report, 0u);
        program->answerBox(report);
    }

    void closeProgram() {
        focusWindow(program->mainWindow());
        pressKeys("Escape");
        EXPECT_EQ(program->waitForExit(), 0);
        EXPECT_FALSE(hasToolkitWarnings(program->errors())) << program->errors();
    }

    std::string log() const { return fs::exists(sandbox->logFile()) ? readFile(sandbox->logFile()) : ""; }

    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<XDisplay> x;
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<WindowProgram> program;
};

std::string digestLine(const fs::path& file) {
    return file.string() + " => Digest (sha1) " + upperSha1(file) + "\n";
}

} // namespace

TEST_F(GivenPathsTest, AFileNamedOnTheCommandLineIsDigestedIntoTheLog) {
    const fs::path file = sandbox->data() / "holiday notes.txt";
    writeText(file, "Ferry at 7, bring the blue folder.\n");
    start({.arguments = {file.string()}});

    answerReport();
    EXPECT_THAT(log(), HasSubstr(digestLine(file)));
    EXPECT_EQ(readFile(file), "Ferry at 7, bring the blue folder.\n");
    closeProgram();
}

TEST_F(GivenPathsTest, RelativePathsAreTakenFromTheFolderTheProgramStartsIn) {
    fs::create_directories(sandbox->data() / "letters");
    const fs::path letter = sandbox->data() / "letters" / "to bank.txt";
    const fs::path list = sandbox->data() / "list.txt";
    writeText(letter, "Dear bank,\n");
    writeText(list, "milk\n");
    start({.arguments = {"letters", "./list.txt"}, .folder = sandbox->data()});

    answerReport();
    // The log names each file by its full path.
    EXPECT_THAT(log(), HasSubstr(digestLine(letter)));
    EXPECT_THAT(log(), HasSubstr(digestLine(list)));
    closeProgram();
}

TEST_F(GivenPathsTest, AMissingPathIsNamedAndNothingIsDone) {
    const fs::path present = sandbox->data() / "present.txt";
    writeText(present, "here\n");
    start({.arguments = {present.string(), "gone.txt"}, .folder = sandbox->data()});

    const XWindow refused = program->waitForWindow("ERROR MESSAGE");
    ASSERT_NE(refused, 0u);
    program->answerBox(refused);
    // No job ran, not even on the path that exists; the window stays for the user's next drop.
    EXPECT_TRUE(x->windowsOf(program->pid(), "REPORT SUMMARY").empty());
    EXPECT_THAT(log(), Not(HasSubstr("Digest (sha1)")));
    closeProgram();
}

TEST_F(GivenPathsTest, TheFileManagerScriptHandsOverTheSelectedNames) {
    // The file managers run the script in the folder shown, with the selected names as arguments; a
    // name may start with a dash.
    const fs::path dashed = sandbox->data() / "-draft.txt";
    const fs::path plain = sandbox->data() / "final.txt";
    writeText(dashed, "first try\n");
    writeText(plain, "last try\n");
    const std::string path = fs::path(QUILLMARSH_PROGRAM).parent_path().string() + ":" + std::getenv("PATH");
    start({.arguments = {"-draft.txt", "final.txt"},
           .folder = sandbox->data(),
           .program = QUILLMARSH_FILE_MANAGER_SCRIPT,
           .setVariables = {"PATH=" + path}});

    answerReport();
    EXPECT_THAT(log(), HasSubstr(digestLine(dashed)));
    EXPECT_THAT(log(), HasSubstr(digestLine(plain)));
    closeProgram();
}

} // namespace quillmarsh::e2e
