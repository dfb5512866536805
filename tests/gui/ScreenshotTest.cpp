// Not a check: takes the pictures of the main window in doc/screenshots. Run by hand under Xvfb:
//   QUILLMARSH_SCREENSHOT_DIR=doc/screenshots xvfb-run -a -s "-screen 0 1600x1200x24"
//       build/tests/gui/quillmarsh_gui_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
#include "MainWindowFixture.h"

#include <cstdlib>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace quillmarsh::testing {

namespace {

// Lets the window draw itself, then copies its part of the screen (and a margin) with ImageMagick.
void grab(wxWindow* window, const wxString& file) {
    for (int i = 0; i < 20; ++i) {
        processPendingEvents();
        wxMilliSleep(25);
    }
    const wxRect area = window->GetScreenRect().Inflate(12);
    const wxString crop = wxString::Format("%dx%d+%d+%d", area.width, area.height, area.x, area.y);
    const wxString arguments[] = {"import", "-window", "root", "-crop", crop, "+repage", file};
    const wchar_t* argv[] = {
        arguments[0].wc_str(), arguments[1].wc_str(), arguments[2].wc_str(), arguments[3].wc_str(),
        arguments[4].wc_str(), arguments[5].wc_str(), arguments[6].wc_str(), nullptr};
    EXPECT_EQ(wxExecute(argv, wxEXEC_SYNC), 0) << file;
}

} // namespace

TEST_F(MainWindowTest, DISABLED_Screenshots) {
    const char* folder = std::getenv("QUILLMARSH_SCREENSHOT_DIR");
    if (folder == nullptr) {
        GTEST_SKIP() << "QUILLMARSH_SCREENSHOT_DIR names the folder for the pictures";
    }
    const wxString dir = wxString::FromUTF8(folder) + "/";
    window->Move(40, 40);
    typeInto(window->passwordField, "Marsh-quill 42");
    typeInto(window->retypeField, "Marsh-quill");
    grab(window, dir + "main-window.png");
    window->setZoom(false);
    grab(window, dir + "main-window-zoomed-out.png");
}

} // namespace quillmarsh::testing
