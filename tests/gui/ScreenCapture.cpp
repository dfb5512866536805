#include "ScreenCapture.h"

#include "GuiTestSupport.h"

#include <cstdlib>
#include <vector>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace quillmarsh::testing {

namespace {

void letItDraw(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        processPendingEvents();
        wxMilliSleep(25);
    }
}

void runImport(const std::vector<wxString>& arguments) {
    std::vector<const wchar_t*> argv;
    for (const wxString& argument : arguments) {
        argv.push_back(argument.wc_str());
    }
    argv.push_back(nullptr);
    // A synchronous wxExecute disables every window meanwhile, unless told not to: the picture would
    // show the windows greyed out.
    EXPECT_EQ(wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NODISABLE), 0) << arguments.back().utf8_string();
}

} // namespace

const char* screenshotFolder() {
    return std::getenv("QUILLMARSH_SCREENSHOT_DIR");
}

void captureWindow(wxWindow* window, const wxString& file) {
    letItDraw(10);
    // Without a window manager nobody gives the window the focus, and only a focused window is drawn
    // in its active colours.
    window->Raise();
    window->SetFocus();
    // The focus arrives with the X server's answer; the window redraws itself in active colours then.
    if (auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window); topLevel != nullptr) {
        settlesTo([&] { return topLevel->IsActive(); });
    }
    letItDraw(20);
    const wxRect area = window->GetScreenRect().Inflate(12);
    const wxString crop = wxString::Format("%dx%d+%d+%d", area.width, area.height, area.x, area.y);
    runImport({"import", "-window", "root", "-crop", crop, "+repage", file});
}

void captureScreen(const wxString& file) {
    letItDraw(20);
    runImport({"import", "-window", "root", "-trim", "+repage", file});
}

} // namespace quillmarsh::testing
