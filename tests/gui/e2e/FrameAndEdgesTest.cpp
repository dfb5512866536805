// The window's frame, its edges and the About box as a person meets them, on a bare X server and under
// a small window manager (openbox) that puts a title bar and a border around every window.
#include "WindowProgram.h"
#include "XDisplay.h"
#include "XInput.h"
#include "XServers.h"
#include "about/cAbout.h"
#include "app/WindowDecorations.h"
#include "app/WindowIds.h"
#include "common/RefusingPort.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/textctrl.h>

namespace quillmarsh::e2e {

namespace {

class FrameAndEdgesTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        sandbox = std::make_unique<Sandbox>(std::string(info->name()));
        x = std::make_unique<XDisplay>();
        layout = measureMainWindowLayout();
        if (withWindowManager()) {
            windowManager = std::make_unique<WindowManager>(*x);
        }
    }

    void TearDown() override {
        program.reset();
        windowManager.reset();
    }

    static bool withWindowManager() { return GetParam(); }

    void start(const StartSettings& settings) {
        sandbox->writeSettings(settings);
        program = std::make_unique<WindowProgram>(*x, *sandbox);
        ASSERT_NE(program->mainWindow(), 0u);
        // Under a window manager the window is framed a moment after it shows.
        if (withWindowManager()) {
            ASSERT_TRUE(waitUntil(
                [&] { return x->frameExtents(program->mainWindow()).top > 0 || !settings.zoomedIn; }));
        }
    }

    XWindow main() const { return program->mainWindow(); }

    // The Motif hints a window gives the window manager: flags, functions, decorations, ...
    std::vector<long> motifHints() { return x->numbers(main(), "_MOTIF_WM_HINTS"); }

    void closeProgram() {
        focusWindow(main());
        pressKeys("Escape");
        EXPECT_EQ(program->waitForExit(), 0);
        EXPECT_FALSE(hasToolkitWarnings(program->errors())) << program->errors();
    }

    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<XDisplay> x;
    std::unique_ptr<WindowManager> windowManager;
    MainWindowLayout layout;
    std::unique_ptr<WindowProgram> program;
};

std::string describe(const ScreenRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

} // namespace

// Dragged by its picture to 10 pixels from an edge, the window lands with its visible edge (the frame a
// window manager draws, or the window itself) on the screen's edge, nothing of it off the screen.
TEST_P(FrameAndEdgesTest, ADragEndingNearAnEdgeSnapsTheVisibleEdgeToIt) {
    start({.mode = 3, .zoomedIn = true, .x = 600, .y = 400});
    struct Aim {
        const char* name;
        int frameX; // where the drag leaves the frame's left edge (-1: near the right edge)
        int frameY; // and its top edge (-1: near the bottom edge)
    };
    for (const Aim aim :
         {Aim{"left edge", 10, 400}, Aim{"bottom right corner", -1, -1}, Aim{"top edge", 500, 9}}) {
        SCOPED_TRACE(aim.name);
        const ScreenRect frame = x->frameRect(main());
        const int targetX = aim.frameX >= 0 ? aim.frameX : x->screenWidth() - frame.width - 10;
        const int targetY = aim.frameY >= 0 ? aim.frameY : x->screenHeight() - frame.height - 10;
        const ScreenRect client = x->clientRect(main());
        const int grabX = client.x + layout.picture.centreX();
        const int grabY = client.y + layout.picture.centreY();
        dragWithMouse(grabX, grabY, grabX + targetX - frame.x, grabY + targetY - frame.y);
        const auto snapped = [&] {
            const ScreenRect now = x->frameRect(main());
            const bool xDone = aim.frameX == 10 ? now.x == 0
                               : aim.frameX < 0 ? now.right() == x->screenWidth()
                                                : true;
            const bool yDone = aim.frameY == 9  ? now.y == 0
                               : aim.frameY < 0 ? now.bottom() == x->screenHeight()
                                                : true;
            return xDone && yDone;
        };
        EXPECT_TRUE(waitUntil(snapped, 20)) << "frame at " << describe(x->frameRect(main()));
    }
    closeProgram();
}

// Zoomed out, the window is the bare icon square; zoomed in again it has exactly the frame it was
// created with: a title with its menu and close box, neither resizable nor with minimise and
// maximise buttons.
TEST_P(FrameAndEdgesTest, ZoomingOutAndInRestoresTheFrameTheWindowHadWhenCreated) {
    start({.mode = 3, .zoomedIn = true, .x = 600, .y = 400});
    const std::vector<long> created = motifHints();
    const FrameExtents createdFrame = x->frameExtents(main());
    const std::vector<std::string> createdActions = x->atomNames(main(), "_NET_WM_ALLOWED_ACTIONS");
    const WindowHints dialog = windowHintsForStyle(wxDEFAULT_DIALOG_STYLE);
    ASSERT_EQ(created.size(), 5u);
    EXPECT_EQ(created[1], static_cast<long>(dialog.functions));
    EXPECT_EQ(created[2], static_cast<long>(dialog.decorations));

    const ScreenRect picture = layout.picture;
    ScreenRect client = x->clientRect(main());
    doubleClick(client.x + picture.centreX(), client.y + picture.centreY());
    EXPECT_TRUE(waitUntil([&] { return x->clientRect(main()).width < picture.width; })) << "zoomed out";
    EXPECT_TRUE(waitUntil([&] { return motifHints().size() == 5 && motifHints()[2] == 0; })) << "no frame";
    EXPECT_TRUE(waitUntil([&] { return x->frameExtents(main()) == FrameExtents{}; }));

    client = x->clientRect(main());
    doubleClick(client.centreX(), client.centreY());
    EXPECT_TRUE(waitUntil([&] { return x->clientRect(main()).width >= picture.width; })) << "zoomed in";
    EXPECT_TRUE(waitUntil([&] { return motifHints() == created; }));
    EXPECT_TRUE(waitUntil([&] { return x->frameExtents(main()) == createdFrame; }));
    EXPECT_EQ(x->atomNames(main(), "_NET_WM_ALLOWED_ACTIONS"), createdActions);
    closeProgram();
}

TEST_P(FrameAndEdgesTest, AWindowStartingZoomedOutHasNoFrameUntilZoomedIn) {
    start({.mode = 3, .zoomedIn = false, .x = 600, .y = 400});
    EXPECT_TRUE(waitUntil([&] { return motifHints().size() == 5 && motifHints()[2] == 0; }));
    EXPECT_EQ(x->frameExtents(main()), FrameExtents{});

    const ScreenRect client = x->clientRect(main());
    doubleClick(client.centreX(), client.centreY());
    const WindowHints dialog = windowHintsForStyle(wxDEFAULT_DIALOG_STYLE);
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<long> hints = motifHints();
        return hints.size() == 5 && hints[1] == static_cast<long>(dialog.functions) &&
               hints[2] == static_cast<long>(dialog.decorations);
    }));
    if (withWindowManager()) {
        EXPECT_TRUE(waitUntil([&] { return x->frameExtents(main()).top > 0; })) << "a title bar";
    }
    closeProgram();
}

// The licence and donation text can be read whole: it fits the box, or its scroll bar shows; lines
// break between words.
TEST_P(FrameAndEdgesTest, TheAboutBoxTextIsReadable) {
    test::RefusingPort noServer;
    cAbout box(nullptr, noServer.endpoint());
    box.Show();
    XWindow shown = 0;
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<XWindow> windows = x->windowsOf(::getpid(), "About Quillmarsh");
        shown = windows.empty() ? 0 : windows.front();
        return shown != 0 && (!withWindowManager() || x->frameExtents(shown).top > 0);
    })) << "the box did not show";
    auto* licence = dynamic_cast<wxTextCtrl*>(box.FindWindow(ids::about::kLicence));
    ASSERT_NE(licence, nullptr);
    GtkWidget* scrolled = licence->GetHandle();
    ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(scrolled));
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(scrolled));
    ASSERT_TRUE(GTK_IS_TEXT_VIEW(view));
    EXPECT_EQ(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(view)), GTK_WRAP_WORD);
    EXPECT_FALSE(gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled)))
        << "a scroll bar, when there is one, is always visible";

    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    // The text view lays its lines out bit by bit; the sizes settle once it has measured them all.
    const auto fits = [&] {
        return gtk_adjustment_get_page_size(vertical) > 0 &&
               gtk_adjustment_get_upper(vertical) <= gtk_adjustment_get_page_size(vertical);
    };
    const auto scrollsVisibly = [&] {
        GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(scrolled));
        return bar != nullptr && gtk_widget_get_mapped(bar);
    };
    EXPECT_TRUE(waitUntil([&] { return fits() || scrollsVisibly(); }, 20))
        << "text height " << gtk_adjustment_get_upper(vertical) << ", shown "
        << gtk_adjustment_get_page_size(vertical);
    EXPECT_TRUE(fits()) << "on a screen of 1600 x 1200 the whole text fits";
    const ScreenRect frame = x->frameRect(shown);
    EXPECT_GE(frame.y, 0);
    EXPECT_LE(frame.bottom(), x->screenHeight());
    box.Hide();
}

INSTANTIATE_TEST_SUITE_P(RealScreen, FrameAndEdgesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& parameter) {
                             return parameter.param ? "UnderAWindowManager" : "WithoutWindowManager";
                         });

} // namespace quillmarsh::e2e
