// Runs the GUI tests inside a running wxWidgets event loop, so that yields, pending events and modal
// hooks behave as in the program. Listing the tests (as CTest does at build time) needs no display.
#include "GuiTestSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <glib.h>
#include <string>
#include <string_view>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {

std::filesystem::path testRoot;
bool realDialogsAllowed = false;
std::atomic<int> toolkitWarningsOutsideTests{0};

std::string_view logField(const GLogField& field) {
    if (field.value == nullptr) {
        return {};
    }
    const auto* text = static_cast<const char*>(field.value);
    return field.length < 0 ? std::string_view(text)
                            : std::string_view(text, static_cast<std::size_t>(field.length));
}

// GLib's log writer for the whole test program: a critical or a warning from GTK, GDK, GLib or any
// other library on the toolkit's log (a failed assertion inside GTK, a widget given less room than it
// needs) fails the running test. Every message is still printed as GLib would print it.
GLogWriterOutput failOnToolkitWarnings(GLogLevelFlags level, const GLogField* fields, gsize count,
                                       gpointer userData) {
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
        std::string_view domain = "(no domain)";
        std::string_view message;
        for (gsize i = 0; i < count; ++i) {
            const std::string_view key = fields[i].key;
            if (key == "GLIB_DOMAIN") {
                domain = logField(fields[i]);
            } else if (key == "MESSAGE") {
                message = logField(fields[i]);
            }
        }
        const char* kind = (level & G_LOG_LEVEL_WARNING) != 0 ? "warning" : "critical";
        if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
            ADD_FAILURE() << domain << " " << kind << ": " << message;
        } else {
            ++toolkitWarningsOutsideTests;
        }
    }
    return g_log_writer_default(level, fields, count, userData);
}

// Answers any modal dialog that no wxTEST_DIALOG() expected, failing the test rather than waiting.
class UnexpectedDialogHook : public wxModalDialogHook {
  protected:
    int Enter(wxDialog* dialog) override {
        if (realDialogsAllowed) {
            return wxID_NONE;
        }
        wxString text = dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            text = box->GetCaption() + ": " + box->GetMessage();
        }
        ADD_FAILURE() << "unexpected modal dialog: " << text.utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void failOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wxWidgets assertion " << condition.utf8_string() << " in " << function.utf8_string() << ": "
        << message.utf8_string();
}

class GuiTestApp : public wxApp {
  public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        SetExitOnFrameDelete(false);
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxSetAssertHandler(failOnAssert);
        unexpectedDialogs.Register();
        return true;
    }

    int OnRun() override {
        CallAfter([this] {
            result = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        wxApp::OnRun();
        return result;
    }

  private:
    UnexpectedDialogHook unexpectedDialogs;
    int result = 1;
};

} // namespace

namespace quillmarsh::testing {

void allowRealModalDialogs(bool allowed) {
    realDialogsAllowed = allowed;
}

void processPendingEvents() {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    wxTheApp->ProcessIdle();
}

bool settlesTo(const std::function<bool()>& condition) {
    for (int i = 0; i < 100; ++i) {
        processPendingEvents();
        if (condition()) {
            return true;
        }
        wxMilliSleep(10);
    }
    return condition();
}

void useFreshHome(const std::string& testName) {
    const std::filesystem::path home = testRoot / testName;
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(home / "tmp");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("TMPDIR", (home / "tmp").c_str(), 1);
}

} // namespace quillmarsh::testing

namespace quillmarsh::testing {

int runGuiTests(int argc, char** argv, const std::function<bool()>& prepareDisplay) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    g_log_set_writer_func(failOnToolkitWarnings, nullptr, nullptr);
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmarsh-gui-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return 2;
    }
    testRoot = pattern;
    useFreshHome("start");
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (prepareDisplay && !prepareDisplay()) {
        std::filesystem::remove_all(testRoot);
        return 2;
    }

    wxApp::SetInstance(new GuiTestApp);
    int result = wxEntry(argc, argv);
    std::filesystem::remove_all(testRoot);
    if (toolkitWarningsOutsideTests > 0) {
        std::fprintf(stderr, "%d toolkit warning(s) outside the tests\n", toolkitWarningsOutsideTests.load());
        result = 1;
    }
    return result;
}

} // namespace quillmarsh::testing
