// Not a check: takes the pictures of the main window in doc/screenshots. Run by hand under Xvfb:
//   QUILLMARSH_SCREENSHOT_DIR=doc/screenshots xvfb-run -a -s "-screen 0 1600x1200x24"
//       build/tests/gui/quillmarsh_gui_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
#include "MainWindowFixture.h"
#include "ScreenCapture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtk/gtk.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace quillmarsh::testing {

namespace {

// Remembers the modal dialog being shown, and lets it show.
class ShownDialog : public wxModalDialogHook {
  public:
    wxDialog* dialog = nullptr;

  protected:
    int Enter(wxDialog* d) override {
        dialog = d;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { dialog = nullptr; }
};

} // namespace

TEST_F(MainWindowTest, DISABLED_Screenshots) {
    const char* folder = screenshotFolder();
    if (folder == nullptr) {
        GTEST_SKIP() << "QUILLMARSH_SCREENSHOT_DIR names the folder for the pictures";
    }
    const wxString dir = wxString::FromUTF8(folder) + "/";
    window->Move(40, 40);
    typeInto(window->passwordField, "Marsh-quill 42");
    typeInto(window->retypeField, "Marsh-quill");
    captureWindow(window, dir + "main-window.png");
    window->setZoom(false);
    captureWindow(window, dir + "main-window-zoomed-out.png");
}

// The "REPORT SUMMARY" of a real job over a few files, as the box shows it.
TEST_F(MainWindowTest, DISABLED_ReportScreenshot) {
    const char* folder = screenshotFolder();
    if (folder == nullptr) {
        GTEST_SKIP() << "QUILLMARSH_SCREENSHOT_DIR names the folder for the pictures";
    }
    const wxString file = wxString::FromUTF8(folder) + "/report-summary.png";
    const auto data = std::filesystem::temp_directory_path() / "pictures";
    std::filesystem::create_directories(data);
    for (int i = 0; i < 3; ++i) {
        std::ofstream(data / ("holiday-" + std::to_string(i) + ".jpg"), std::ios::binary)
            << std::string(300000 * (i + 1), static_cast<char>('a' + i));
    }
    window->Move(40, 40);
    window->parameters.automaticOpenLogOnError = false;
    typeInto(window->passwordField, "Marsh-quill 42");
    typeInto(window->retypeField, "Marsh-quill 42");
    clickMode(window->encryptionButton);

    // The box is a native modal dialog: a timer takes the picture while it shows, then answers it.
    allowRealModalDialogs(true);
    ShownDialog shown;
    shown.Register();
    wxTimer photographer;
    photographer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (shown.dialog == nullptr || shown.dialog->GetHandle() == nullptr) {
            return;
        }
        photographer.Stop();
        captureScreen(file);
        gtk_dialog_response(GTK_DIALOG(shown.dialog->GetHandle()), GTK_RESPONSE_OK);
    });
    photographer.Start(200);
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{wxString::FromUTF8(data.string())});
    drop.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(drop);
    shown.Unregister();
    allowRealModalDialogs(false);
    std::filesystem::remove_all(data);
}

} // namespace quillmarsh::testing
