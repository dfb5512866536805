// The window program in a desktop session as people use it: one window per user whatever starts it, a
// file dropped on a password field, the settings kept when the session ends, and Wayland sessions (a
// nested weston compositor), driven with the X server's real input.
#include "ChildProcess.h"
#include "WindowProgram.h"
#include "XDisplay.h"
#include "XInput.h"
#include "XServers.h"

#include <csignal>
#include <cstdlib>
#include <gmock/gmock.h>
#include <unistd.h>

namespace quillmarsh::e2e {

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class DesktopSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sandbox = std::make_unique<Sandbox>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        x = std::make_unique<XDisplay>();
        // A socket's path has room for 107 bytes: the runtime folder is short, as /run/user/UID is.
        char pattern[] = "/tmp/qm-run-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        runtime = pattern;
        setenv("XDG_RUNTIME_DIR", pattern, 1);
    }

    void TearDown() override { fs::remove_all(runtime); }

    std::unique_ptr<WindowProgram> start(const StartSettings& settings, const StartCommand& command = {}) {
        sandbox->writeSettings(settings);
        return std::make_unique<WindowProgram>(*x, *sandbox, command);
    }

    ScreenRect onScreen(const WindowProgram& program, const ScreenRect& control) const {
        const ScreenRect client = x->clientRect(program.mainWindow());
        return {client.x + control.x, client.y + control.y, control.width, control.height};
    }

    void answerReport(WindowProgram& program) {
        const XWindow report = program.waitForWindow("REPORT SUMMARY");
        ASSERT_NE(report, 0u);
        program.answerBox(report);
    }

    void closeWithEscape(WindowProgram& program) {
        focusWindow(program.mainWindow());
        pressKeys("Escape");
        EXPECT_EQ(program.waitForExit(), 0);
        EXPECT_FALSE(hasToolkitWarnings(program.errors())) << program.errors();
    }

    std::string log() const { return fs::exists(sandbox->logFile()) ? readFile(sandbox->logFile()) : ""; }

    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<XDisplay> x;
    fs::path runtime;
};

std::string digestLine(const fs::path& file) {
    return file.string() + " => Digest (sha1) " + upperSha1(file) + "\n";
}

// A later start that hands its paths over shows no window and ends at once.
std::optional<int> secondStart(XDisplay& display, const Sandbox& sandbox,
                               const std::vector<std::string>& arguments) {
    WindowProgram second(display, sandbox, {.arguments = arguments, .waitForMainWindow = false});
    return second.waitForExit();
}

} // namespace

TEST_F(DesktopSessionTest, ASecondStartHandsItsPathsToTheRunningWindowAndEnds) {
    const fs::path file = sandbox->data() / "from the file manager.txt";
    writeText(file, "opened with Quillmarsh\n");
    auto first = start({.mode = 4});
    ASSERT_NE(first->mainWindow(), 0u);

    EXPECT_EQ(secondStart(*x, *sandbox, {file.string()}), 0);
    answerReport(*first);
    EXPECT_THAT(log(), HasSubstr(digestLine(file)));
    EXPECT_EQ(x->windowsOf(first->pid(), "Quillmarsh").size(), 1u);

    // A start without paths (a second click on the menu entry) only brings the window forward.
    EXPECT_EQ(secondStart(*x, *sandbox, {}), 0);
    EXPECT_TRUE(first->running());
    closeWithEscape(*first);
}

TEST_F(DesktopSessionTest, AKilledWindowDoesNotBlockTheNextStart) {
    auto killed = start({.mode = 4});
    ASSERT_NE(killed->mainWindow(), 0u);
    killed->signal(SIGKILL);
    EXPECT_EQ(killed->waitForExit(), 128 + SIGKILL);
    EXPECT_TRUE(fs::exists(runtime / "quillmarsh" / "window.socket"))
        << "the killed window's socket stays behind";

    const fs::path file = sandbox->data() / "after the crash.txt";
    writeText(file, "still here\n");
    auto next = std::make_unique<WindowProgram>(*x, *sandbox, StartCommand{.arguments = {file.string()}});
    ASSERT_NE(next->mainWindow(), 0u) << "the next start runs a window of its own";
    answerReport(*next);
    EXPECT_THAT(log(), HasSubstr(digestLine(file)));

    // And it is the one later starts hand their paths to.
    const fs::path later = sandbox->data() / "later.txt";
    writeText(later, "later\n");
    EXPECT_EQ(secondStart(*x, *sandbox, {later.string()}), 0);
    answerReport(*next);
    EXPECT_THAT(log(), HasSubstr(digestLine(later)));
    closeWithEscape(*next);
}

TEST_F(DesktopSessionTest, SigtermSavesTheModeAndPositionAndEndsCleanly) {
    const MainWindowLayout layout = measureMainWindowLayout();
    auto program = start({.mode = 4, .x = 300, .y = 200});
    ASSERT_NE(program->mainWindow(), 0u);
    const ScreenRect encryption = onScreen(*program, layout.encryptionButton);
    click(encryption.x + 8, encryption.centreY());
    const ScreenRect picture = onScreen(*program, layout.picture);
    dragWithMouse(picture.centreX(), picture.centreY(), picture.centreX() + 150, picture.centreY() + 80);
    ASSERT_TRUE(waitUntil([&] { return x->clientRect(program->mainWindow()).x == 450; }))
        << "the window did not follow the mouse";
    const ScreenRect moved = x->clientRect(program->mainWindow());

    program->signal(SIGTERM);
    EXPECT_EQ(program->waitForExit(), 0) << "SIGTERM ends the window as Esc does";
    EXPECT_FALSE(hasToolkitWarnings(program->errors())) << program->errors();
    const Parameters saved = savedSettings();
    EXPECT_EQ(saved.mainModality, 1);
    EXPECT_EQ(saved.startupCoordX, moved.x);
    EXPECT_EQ(saved.startupCoordY, moved.y);
}

TEST_F(DesktopSessionTest, AFileDroppedOnAPasswordFieldStartsTheJob) {
    const MainWindowLayout layout = measureMainWindowLayout();
    const fs::path file = sandbox->data() / "dropped on the field.txt";
    writeText(file, "not a password\n");
    auto program = start({.mode = 4});
    ASSERT_NE(program->mainWindow(), 0u);

    // In Digest mode the fields are disabled; a drop on one still runs the job.
    {
        DragSource source(*x, *sandbox, {file});
        const ScreenRect field = onScreen(*program, layout.passwordField);
        source.dropOn(field.centreX(), field.centreY());
        answerReport(*program);
        EXPECT_THAT(log(), HasSubstr(digestLine(file)));
    }

    // With passwords typed, a drop on the re-type field encrypts and inserts nothing into it.
    const ScreenRect encryption = onScreen(*program, layout.encryptionButton);
    click(encryption.x + 8, encryption.centreY());
    const ScreenRect password = onScreen(*program, layout.passwordField);
    const ScreenRect retype = onScreen(*program, layout.retypeField);
    click(password.centreX(), password.centreY());
    typeText("Secret-1");
    click(retype.centreX(), retype.centreY());
    typeText("Secret-1");
    DragSource source(*x, *sandbox, {file});
    source.dropOn(retype.centreX(), retype.centreY());
    answerReport(*program);
    EXPECT_TRUE(fs::exists(file.string() + ".aes"));
    EXPECT_FALSE(fs::exists(file)) << log();
    closeWithEscape(*program);

    const ToolResult decrypted = runTool(
        {QUILLMARSH_CLI, "-q", "-m", "decrypt", "--password-env", "QM_PASSWORD", file.string() + ".aes"},
        std::chrono::seconds(120), {"QM_PASSWORD=Secret-1"});
    EXPECT_EQ(decrypted.status, 0) << decrypted.output << decrypted.errors;
    EXPECT_EQ(readFile(file), "not a password\n");
}

TEST_F(DesktopSessionTest, BesideAnXDisplayTheWindowUsesX11AtItsSavedPosition) {
    NestedWayland wayland(*x);
    ASSERT_TRUE(wayland.started());
    auto program =
        start({.mode = 4, .x = 1100, .y = 300}, {.setVariables = {"WAYLAND_DISPLAY=" + wayland.socket()}});
    ASSERT_NE(program->mainWindow(), 0u) << "no X11 window";
    const ScreenRect client = x->clientRect(program->mainWindow());
    EXPECT_EQ(client.x, 1100);
    EXPECT_EQ(client.y, 300);
    // Nothing of the window is drawn in the compositor (its pointer may be, if it lags behind).
    const auto drawn = wayland.drawnArea();
    EXPECT_TRUE(!drawn || (drawn->width <= 32 && drawn->height <= 32))
        << drawn->width << " x " << drawn->height;
    closeWithEscape(*program);

    // A backend the user chose wins: the window is then the compositor's client.
    auto chosen =
        start({.mode = 4}, {.setVariables = {"WAYLAND_DISPLAY=" + wayland.socket(), "GDK_BACKEND=wayland"},
                            .waitForMainWindow = false});
    EXPECT_TRUE(waitUntil([&] { return wayland.drawnArea().has_value(); })) << chosen->errors();
    EXPECT_TRUE(x->windowsOf(chosen->pid()).empty());
    chosen->signal(SIGTERM);
    EXPECT_EQ(chosen->waitForExit(), 0);
}

TEST_F(DesktopSessionTest, OnWaylandAloneTheIconMovesThroughTheCompositorAndKeepsItsSize) {
    NestedWayland wayland(*x);
    ASSERT_TRUE(wayland.started());
    auto program = start({.mode = 4, .zoomedIn = false, .x = 300, .y = 200},
                         {.setVariables = {"WAYLAND_DISPLAY=" + wayland.socket()},
                          .unsetVariables = {"DISPLAY"},
                          .waitForMainWindow = false});
    const auto drawnSize = [&](int width, int height) {
        const auto area = wayland.drawnArea();
        return area && area->width == width && area->height == height;
    };
    ASSERT_TRUE(waitUntil([&] { return drawnSize(48, 48); })) << "no icon: " << program->errors();
    const ScreenRect icon = *wayland.drawnArea();

    // A real drag of the icon moves it: the compositor moves it with the mouse (towards the middle of
    // the output, wherever the compositor put it).
    const int dx = icon.centreX() < wayland.output().centreX() ? 200 : -200;
    const int dy = icon.centreY() < wayland.output().centreY() ? 100 : -100;
    dragWithMouse(icon.centreX(), icon.centreY(), icon.centreX() + dx, icon.centreY() + dy);
    std::optional<ScreenRect> area;
    ASSERT_TRUE(waitUntil([&] {
        area = wayland.drawnArea();
        return area && area->width == 48 && std::abs(area->x - (icon.x + dx)) <= 2 &&
               std::abs(area->y - (icon.y + dy)) <= 2;
    })) << "the icon at "
        << icon.x << ", " << icon.y << " did not move by " << dx << ", " << dy << ": it is at "
        << area.value_or(ScreenRect{}).x << ", " << area.value_or(ScreenRect{}).y << " ("
        << area.value_or(ScreenRect{}).width << " x " << area.value_or(ScreenRect{}).height << ")\n"
        << program->errors();
    const ScreenRect moved = *wayland.drawnArea();

    // Zoom in, out and in again: the window comes back at the size it had.
    doubleClick(moved.centreX(), moved.centreY());
    std::optional<ScreenRect> zoomedIn;
    ASSERT_TRUE(waitUntil([&] {
        const auto before = wayland.drawnArea();
        if (!before || before->width <= 100) {
            return false;
        }
        const auto after = wayland.drawnArea();
        zoomedIn = after;
        return after && after->width == before->width && after->height == before->height;
    })) << "it did not zoom in";
    // The picture is just below the title bar GTK draws.
    doubleClick(zoomedIn->centreX(), zoomedIn->y + 80);
    ASSERT_TRUE(waitUntil([&] { return drawnSize(48, 48); })) << "it did not zoom out";
    const ScreenRect iconAgain = *wayland.drawnArea();
    doubleClick(iconAgain.centreX(), iconAgain.centreY());
    EXPECT_TRUE(waitUntil([&] { return drawnSize(zoomedIn->width, zoomedIn->height); }))
        << "zoomed in again, the window is " << wayland.drawnArea().value_or(ScreenRect{}).width << " x "
        << wayland.drawnArea().value_or(ScreenRect{}).height << " instead of " << zoomedIn->width << " x "
        << zoomedIn->height;

    program->signal(SIGTERM);
    EXPECT_EQ(program->waitForExit(), 0);
    EXPECT_FALSE(hasToolkitWarnings(program->errors())) << program->errors();
    // A position the program cannot know is not saved over the one it had.
    const Parameters saved = savedSettings();
    EXPECT_EQ(saved.startupCoordX, 300);
    EXPECT_EQ(saved.startupCoordY, 200);
    EXPECT_TRUE(saved.showNormal);
    EXPECT_EQ(saved.mainModality, 4);
}

} // namespace quillmarsh::e2e
