// Snapping the window to the screen edges at the end of a drag, and the drag's mouse handling.
#include "app/WindowSnap.h"

#include "MainWindowFixture.h"

#include <wx/generic/statbmpg.h>

namespace quillmarsh::testing {

namespace {

struct SnapCase {
    const char* name;
    ScreenPoint window;
    int width;
    int height;
    int screenWidth;
    int frame;
    std::optional<ScreenPoint> expected;
};

// A 1600 x 1200 screen, a drop position of (500, 400), a threshold of 15. On Windows a zoomed-in window
// has an invisible frame of 7 that may hang over the edge; under a Linux window manager it has none.
const SnapCase kCases[] = {
    {"zoomed in, frame 10 from the left edge", {3, 400}, 136, 358, 1600, 7, ScreenPoint{-7, 400}},
    {"zoomed out, 10 from the left edge", {10, 400}, 48, 48, 1600, 0, ScreenPoint{0, 400}},
    {"far from every edge", {600, 500}, 136, 358, 1600, 7, std::nullopt},
    {"just outside the threshold", {8, 400}, 136, 358, 1600, 7, std::nullopt},
    {"partly off the left edge", {-20, 400}, 136, 358, 1600, 7, ScreenPoint{-7, 400}},
    {"near the top", {600, 5}, 136, 358, 1600, 7, ScreenPoint{500, 0}},
    {"near the right edge", {1461, 400}, 136, 358, 1600, 7, ScreenPoint{1471, 400}},
    {"near the bottom edge", {600, 839}, 136, 358, 1600, 7, ScreenPoint{500, 849}},
    {"in the top left corner", {0, -3}, 48, 48, 1600, 0, ScreenPoint{0, 0}},
    {"right edge wins over left on a narrow screen", {3, 400}, 136, 358, 140, 7, ScreenPoint{11, 400}},
    // Linux: the visible edge goes to the screen's edge.
    {"Linux, zoomed in, 10 from the left edge", {10, 400}, 136, 358, 1600, 0, ScreenPoint{0, 400}},
    {"Linux, zoomed in, partly off the left edge", {-12, 400}, 136, 358, 1600, 0, ScreenPoint{0, 400}},
    {"Linux, zoomed in, 10 from the right edge", {1454, 400}, 136, 358, 1600, 0, ScreenPoint{1464, 400}},
    {"Linux, zoomed in, 10 from the bottom edge", {600, 832}, 136, 358, 1600, 0, ScreenPoint{500, 842}},
    {"Linux, zoomed in, bottom right corner", {1460, 838}, 136, 358, 1600, 0, ScreenPoint{1464, 842}},
    {"Linux, zoomed in, just outside the threshold", {15, 400}, 136, 358, 1600, 0, std::nullopt},
};

} // namespace

TEST(WindowSnapTest, SnapsToTheEdgesNearTheWindow) {
    for (const SnapCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SnapInput input;
        input.windowPosition = c.window;
        input.windowWidth = c.width;
        input.windowHeight = c.height;
        input.screenWidth = c.screenWidth;
        input.screenHeight = 1200;
        input.dropPosition = {500, 400};
        input.frame = c.frame;
        input.threshold = 15;
        const auto snapped = snapWindowPosition(input);
        ASSERT_EQ(snapped.has_value(), c.expected.has_value());
        if (snapped) {
            EXPECT_EQ(snapped->x, c.expected->x);
            EXPECT_EQ(snapped->y, c.expected->y);
        }
    }
}

TEST_F(MainWindowTest, DragStartsOnButtonDownAndEndsOnButtonUp) {
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(window->picture);
    down.SetPosition(wxPoint(10, 10));
    window->picture->GetEventHandler()->ProcessEvent(down);
    EXPECT_TRUE(window->dragging);
    EXPECT_TRUE(window->HasCapture());

    window->picture->GetEventHandler()->ProcessEvent(down); // a second press changes nothing
    EXPECT_TRUE(window->dragging);

    const wxPoint before = window->GetPosition();
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(window);
    up.SetPosition(window->ScreenToClient(window->picture->ClientToScreen(wxPoint(10, 10))));
    window->GetEventHandler()->ProcessEvent(up);
    EXPECT_FALSE(window->dragging);
    EXPECT_FALSE(window->HasCapture());
    EXPECT_EQ(window->GetPosition(), before) << "a drop far from the edges leaves the window in place";
}

} // namespace quillmarsh::testing
