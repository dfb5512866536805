// The two window sizes, transparency levels and stay-on-top style.
#include "MainWindowFixture.h"
#include "app/Transparency.h"
#include "app/WindowIds.h"

#include <array>
#include <wx/generic/statbmpg.h>

namespace quillmarsh::testing {

namespace {

void sendCommand(wxWindow* window, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(command);
}

} // namespace

TEST_F(MainWindowTest, ZoomingOutShowsTheIconSquareWithoutFrame) {
    window->setZoom(false);
    const wxSize square = window->FromDIP(wxSize(48, 48));
    EXPECT_TRUE(settlesTo([&] { return window->GetClientSize() == square; })) << window->GetClientSize();
    EXPECT_FALSE(window->parameters.showNormal);
    EXPECT_EQ(window->GetMinSize(), square);
    EXPECT_EQ(window->picture->GetBitmap().GetSize(), square);
    EXPECT_FALSE(window->HasFlag(wxCAPTION));
}

TEST_F(MainWindowTest, ZoomingBackInRestoresTheLaidOutSize) {
    window->SetSize(wxSize(300, 500)); // whatever size the system may have given it meanwhile
    window->setZoom(false);
    processPendingEvents();
    window->setZoom(false); // toggles back in
    EXPECT_TRUE(settlesTo([&] { return window->GetSize() == window->laidOutSize; })) << window->GetSize();
    EXPECT_TRUE(window->parameters.showNormal);
    EXPECT_EQ(window->picture->GetMinSize(), window->pictureMinSize);
    EXPECT_EQ(window->picture->GetBitmap().GetSize(), window->FromDIP(wxSize(136, 60)));
    EXPECT_TRUE(window->HasFlag(wxCAPTION));
}

TEST_F(MainWindowTest, ForcedZoomInStaysIn) {
    window->setZoom(true);
    EXPECT_TRUE(window->parameters.showNormal);
    EXPECT_TRUE(settlesTo([&] { return window->GetSize() == window->laidOutSize; })) << window->GetSize();
}

TEST_F(MainWindowTest, ZoomCommandAndDoubleClickToggle) {
    sendCommand(window, ids::kZoom);
    EXPECT_FALSE(window->parameters.showNormal);
    wxMouseEvent doubleClick(wxEVT_LEFT_DCLICK);
    doubleClick.SetEventObject(window->picture);
    window->picture->GetEventHandler()->ProcessEvent(doubleClick);
    EXPECT_TRUE(window->parameters.showNormal);
}

TEST(TransparencyTest, LevelsMapToAlpha) {
    constexpr std::array<int, 11> kAlpha{255, 229, 204, 179, 153, 128, 103, 77, 52, 27, 2};
    for (int level = 0; level <= 10; ++level) {
        EXPECT_EQ(alphaForLevel(level), kAlpha[static_cast<std::size_t>(level)]) << "level " << level;
    }
}

TEST_F(MainWindowTest, EachZoomStateAppliesItsOwnTransparency) {
    window->parameters.transparencyZoomedIn = 3;
    window->parameters.transparencyZoomedOut = 10;
    window->setZoom(true);
    EXPECT_EQ(window->windowAlpha, 179);
    window->setZoom(false);
    EXPECT_EQ(window->windowAlpha, 2);
    window->setZoom(false);
    EXPECT_EQ(window->windowAlpha, 179);
}

TEST_F(MainWindowTest, StayOnTopSurvivesEveryZoom) {
    ASSERT_TRUE(window->parameters.alwaysStayOnTop); // the factory setting
    EXPECT_TRUE(window->HasFlag(wxSTAY_ON_TOP));
    window->setZoom(false);
    EXPECT_TRUE(window->HasFlag(wxSTAY_ON_TOP));
    window->setZoom(false);
    EXPECT_TRUE(window->HasFlag(wxSTAY_ON_TOP));

    Parameters edited = window->parameters;
    edited.alwaysStayOnTop = false;
    window->applyOptions(edited);
    EXPECT_FALSE(window->HasFlag(wxSTAY_ON_TOP));
    window->setZoom(false);
    EXPECT_FALSE(window->HasFlag(wxSTAY_ON_TOP));
}

TEST_F(MainWindowTest, AcceptedOptionsApplyTheCurrentStateTransparency) {
    window->setZoom(false);
    Parameters edited = window->parameters;
    edited.transparencyZoomedIn = 1;
    edited.transparencyZoomedOut = 5;
    window->applyOptions(edited);
    EXPECT_EQ(window->windowAlpha, 128);
}

TEST_F(MainWindowTest, ComesBackZoomedOutWhereItWasLeft) {
    window->setZoom(false);
    window->Move(210, 170);
    processPendingEvents();
    restart();
    EXPECT_FALSE(window->parameters.showNormal);
    EXPECT_TRUE(settlesTo([&] { return window->GetClientSize() == window->FromDIP(wxSize(48, 48)); }));
    EXPECT_TRUE(settlesTo([&] { return window->GetPosition() == wxPoint(210, 170); }))
        << window->GetPosition();
}

} // namespace quillmarsh::testing
