// Keys pressed on the real window (through the X server's test extension): accelerators and Esc.
#include "MainWindowFixture.h"

#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace quillmarsh::testing {

namespace {

// Puts the pointer over the window and the keyboard focus in it, then presses the key.
void pressKey(wxWindow* window, int key, int modifiers) {
    wxUIActionSimulator simulator;
    window->Raise();
    window->SetFocus();
    simulator.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(20, 20));
    for (int i = 0; i < 5; ++i) {
        processPendingEvents();
        wxMilliSleep(10);
    }
    simulator.Char(key, modifiers);
    for (int i = 0; i < 10; ++i) {
        processPendingEvents();
        wxMilliSleep(10);
    }
}

} // namespace

TEST_F(MainWindowTest, CtrlZTogglesTheZoom) {
    pressKey(window, 'z', wxMOD_CONTROL);
    EXPECT_FALSE(window->parameters.showNormal);
}

TEST_F(MainWindowTest, CtrlXEndsTheProgram) {
    wxWeakRef<wxWindow> alive(window);
    pressKey(window, 'x', wxMOD_CONTROL);
    EXPECT_EQ(alive.get(), nullptr);
    window = nullptr;
}

TEST_F(MainWindowTest, EscEndsTheProgram) {
    wxWeakRef<wxWindow> alive(window);
    pressKey(window, WXK_ESCAPE, wxMOD_NONE);
    EXPECT_EQ(alive.get(), nullptr);
    window = nullptr;
}

} // namespace quillmarsh::testing
