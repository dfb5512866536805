// Jobs started as a person starts them: the built program on an X server without a window manager,
// files dragged from another application through the XDND protocol, passwords typed and pasted with
// the keyboard and mouse of the X server's test extension.
#include "ChildProcess.h"
#include "WindowProgram.h"
#include "XDisplay.h"
#include "XInput.h"

#include <gmock/gmock.h>

namespace quillmarsh::e2e {

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class RealInputJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sandbox = std::make_unique<Sandbox>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        x = std::make_unique<XDisplay>();
        layout = measureMainWindowLayout();
    }

    void start(const StartSettings& settings) {
        sandbox->writeSettings(settings);
        program = std::make_unique<WindowProgram>(*x, *sandbox);
        ASSERT_NE(program->mainWindow(), 0u);
    }

    // A control's place on the screen, from the program's layout and where its window is.
    ScreenRect onScreen(const ScreenRect& control) const {
        const ScreenRect client = x->clientRect(program->mainWindow());
        return {client.x + control.x, client.y + control.y, control.width, control.height};
    }

    void dropFrom(const DragSource& source) {
        const ScreenRect picture = onScreen(layout.picture);
        source.dropOn(picture.centreX(), picture.centreY());
    }

    // Ends the program with Esc, as a person would, and checks it ended cleanly.
    void closeProgram() {
        focusWindow(program->mainWindow());
        pressKeys("Escape");
        EXPECT_EQ(program->waitForExit(), 0);
        EXPECT_FALSE(hasToolkitWarnings(program->errors())) << program->errors();
    }

    // Red pixels of the re-type field: its text is red while it differs from the password.
    int redPixelsOfRetypeField() {
        return x->countPixels(onScreen(layout.retypeField),
                              [](int r, int g, int b) { return r > 200 && g < 80 && b < 80; });
    }

    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<XDisplay> x;
    MainWindowLayout layout;
    std::unique_ptr<WindowProgram> program;
};

} // namespace

TEST_F(RealInputJobTest, AFileDraggedFromAnotherApplicationIsDigestedIntoTheLog) {
    const fs::path file = sandbox->data() / "holiday notes.txt";
    writeText(file, "Ferry at 7, bring the blue folder.\n");
    start({.mode = 4});
    DragSource source(*x, *sandbox, {file});

    dropFrom(source);
    const XWindow report = program->waitForWindow("REPORT SUMMARY");
    ASSERT_NE(report, 0u) << source.reports();
    program->answerBox(report);

    EXPECT_THAT(readFile(sandbox->logFile()),
                HasSubstr(file.string() + " => Digest (sha1) " + upperSha1(file) + "\n"));
    EXPECT_EQ(readFile(file), "Ferry at 7, bring the blue folder.\n") << "a digest leaves the file alone";
    closeProgram();
}

TEST_F(RealInputJobTest, AcceleratorsWorkRightAfterTheReportIsClosed) {
    const fs::path file = sandbox->data() / "a.txt";
    writeText(file, "a");
    start({.mode = 4});
    DragSource source(*x, *sandbox, {file});
    dropFrom(source);
    const XWindow report = program->waitForWindow("REPORT SUMMARY");
    ASSERT_NE(report, 0u) << source.reports();
    program->answerBox(report);

    // Nobody clicks into the main window: the pointer rests on the empty screen.
    moveMouse(5, 5);
    pressKeys("ctrl+s");
    const XWindow options = program->waitForWindow("Quillmarsh Options");
    ASSERT_NE(options, 0u) << "Ctrl+S did not reach the main window";
    pressKeys("Escape");
    EXPECT_TRUE(program->waitUntilClosed(options));
    pressKeys("ctrl+a");
    const XWindow about = program->waitForWindow("About Quillmarsh");
    ASSERT_NE(about, 0u) << "Ctrl+A did not reach the main window";
    pressKeys("Escape");
    EXPECT_TRUE(program->waitUntilClosed(about));
    pressKeys("ctrl+x");
    EXPECT_EQ(program->waitForExit(), 0) << "Ctrl+X ends the program";
    EXPECT_FALSE(hasToolkitWarnings(program->errors())) << program->errors();
}

TEST_F(RealInputJobTest, APastedPasswordIsThePasswordTheJobUses) {
    const fs::path file = sandbox->data() / "secret.txt";
    writeText(file, "the combination is 12-34-56\n");
    start({.mode = 1}); // Encryption
    focusWindow(program->mainWindow());
    const ScreenRect password = onScreen(layout.passwordField);
    const ScreenRect retype = onScreen(layout.retypeField);
    click(password.centreX(), password.centreY());
    typeText("alpha");
    click(retype.centreX(), retype.centreY());
    typeText("alpha");

    // Another application holds "beta" as its selection; a middle click behind the text pastes it
    // after "alpha". (The field's own text area takes the click, not the frame around it.)
    auto source = std::make_unique<DragSource>(*x, *sandbox, std::vector<fs::path>{file}, "beta");
    const auto behindTheText = [](const ScreenRect& field) { return field.x + field.width * 3 / 4; };
    click(behindTheText(password), password.centreY(), 2);
    ASSERT_TRUE(waitUntil([&] { return source->count("primary requested") > 0; })) << source->reports();
    EXPECT_TRUE(waitUntil([&] { return redPixelsOfRetypeField() > 0; }))
        << "the re-typed \"alpha\" no longer matches the password shown";

    dropFrom(*source);
    const XWindow refused = program->waitForWindow("ERROR MESSAGE");
    ASSERT_NE(refused, 0u) << "the job ran with a password that is not the one shown";
    program->answerBox(refused);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".aes"));

    // The error box's text took the selection over, as GTK does with the text of a focused box: the
    // user selects "beta" again in the other application and pastes it into the re-type field.
    source = std::make_unique<DragSource>(*x, *sandbox, std::vector<fs::path>{file}, "beta");
    click(behindTheText(retype), retype.centreY(), 2);
    ASSERT_TRUE(waitUntil([&] { return source->count("primary requested") > 0; })) << source->reports();
    EXPECT_TRUE(waitUntil([&] { return redPixelsOfRetypeField() == 0; })) << "both fields read alphabeta";
    dropFrom(*source);
    const XWindow report = program->waitForWindow("REPORT SUMMARY");
    ASSERT_NE(report, 0u) << source->reports();
    program->answerBox(report);
    ASSERT_TRUE(fs::exists(file.string() + ".aes"));
    EXPECT_FALSE(fs::exists(file));
    closeProgram();

    // Only the password the fields showed opens the file.
    const ToolResult wrong = runTool(
        {QUILLMARSH_CLI, "-q", "-m", "decrypt", "--password-env", "QM_PASSWORD", file.string() + ".aes"},
        std::chrono::seconds(120), {"QM_PASSWORD=alpha"});
    EXPECT_NE(wrong.status, 0);
    const ToolResult right = runTool(
        {QUILLMARSH_CLI, "-q", "-m", "decrypt", "--password-env", "QM_PASSWORD", file.string() + ".aes"},
        std::chrono::seconds(120), {"QM_PASSWORD=alphabeta"});
    EXPECT_EQ(right.status, 0) << right.output << right.errors;
    EXPECT_EQ(readFile(file), "the combination is 12-34-56\n");
}

} // namespace quillmarsh::e2e
