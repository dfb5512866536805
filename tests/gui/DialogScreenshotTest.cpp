// Not a check: takes the pictures of the options dialog and the About box in doc/screenshots. Run by
// hand under Xvfb:
//   QUILLMARSH_SCREENSHOT_DIR=doc/screenshots xvfb-run -a -s "-screen 0 1600x1200x24"
//       build/tests/gui/quillmarsh_gui_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
#include "GuiTestSupport.h"
#include "LocalUpdateServer.h"
#include "OptionsDriver.h"
#include "ScreenCapture.h"
#include "about/cAbout.h"
#include "settings/cConfig.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <wx/utils.h>

namespace quillmarsh::testing {

TEST(DialogScreenshot, DISABLED_OptionsDialog) {
    if (screenshotFolder() == nullptr) {
        GTEST_SKIP() << "QUILLMARSH_SCREENSHOT_DIR names the folder for the pictures";
    }
    const wxString dir = wxString::FromUTF8(screenshotFolder()) + "/";
    Parameters settings = workingSettings("OptionsScreenshots");
    settings.logFilename = "/tmp/aeslog.txt";
    settings.textReaderPath = "/usr/bin/xdg-open";
    settings.tempPath = "/tmp/";
    auto dialog = std::make_unique<cConfig>(nullptr, &settings);
    OptionsDriver driver(dialog.get());
    dialog->Move(40, 40);
    dialog->Show();
    driver.select("File handling");
    captureWindow(dialog.get(), dir + "options-file-handling.png");
    driver.select("General");
    captureWindow(dialog.get(), dir + "options-general.png");
    driver.select("Advanced");
    captureWindow(dialog.get(), dir + "options-advanced.png");
    driver.select("Logging");
    captureWindow(dialog.get(), dir + "options-logging.png");
    dialog->Hide();
    // Where the program is missing, leaving the page replaces it, with a warning.
    wxTEST_DIALOG(dialog.reset(), wxExpectModal<wxMessageDialog>(wxOK).Optional());
}

TEST(DialogScreenshot, DISABLED_AboutBox) {
    if (screenshotFolder() == nullptr) {
        GTEST_SKIP() << "QUILLMARSH_SCREENSHOT_DIR names the folder for the pictures";
    }
    const wxString dir = wxString::FromUTF8(screenshotFolder()) + "/";
    useFreshHome("AboutScreenshot");
    LocalUpdateServer server(std::string("HTTP/1.1 200 OK\r\n\r\n<version>1.2.0</version>\r\n"));
    cAbout box(nullptr, server.endpoint());
    box.Move(40, 40);
    box.Show();
    ASSERT_TRUE(box.updateHandOver()->waitUntilFinished(std::chrono::seconds(20)));
    captureWindow(&box, dir + "about.png");

    box.Hide();
}

} // namespace quillmarsh::testing
