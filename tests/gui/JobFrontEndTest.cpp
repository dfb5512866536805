// The main window as a job's front end: progress events, the progress dialog and the job's boxes.
#include "MainWindowFixture.h"
#include "MessageBoxExpectation.h"

#include <string>
#include <thread>
#include <wx/busyinfo.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace quillmarsh::testing {

namespace {

class JobFrontEndTest : public MainWindowTest {
  protected:
    void openProgress() {
        window->openProgress("Start job: 1 files, 4096 bytes", "Applying Encryption (", 1, 4096);
    }

    void report(double units, const std::filesystem::path& path) {
        window->report(units, path);
        processPendingEvents();
    }

    wxString message() const { return window->progressDialog->GetMessage(); }
};

void clickCancel(wxProgressDialog* dialog) {
    wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
    ASSERT_NE(cancel, nullptr);
    wxCommandEvent clicked(wxEVT_BUTTON, wxID_CANCEL);
    clicked.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(clicked);
}

} // namespace

TEST_F(JobFrontEndTest, ProgressShowsThePercentageAndThePath) {
    openProgress();
    ASSERT_NE(window->progressDialog, nullptr);
    EXPECT_EQ(window->progressDialog->GetRange(), 1'000'000);
    EXPECT_EQ(window->progressDialog->GetTitle(), "Start job: 1 files, 4096 bytes");
    report(420'000.0, "/home/user/a.txt");
    EXPECT_EQ(window->progressDone, 420'000.0);
    EXPECT_EQ(window->progressDialog->GetValue(), 420'000);
    EXPECT_EQ(message(), "Applying Encryption (42.0%)\n\n/home/user/a.txt");
    EXPECT_FALSE(window->breakRequested);
}

TEST_F(JobFrontEndTest, ANegativePayloadCompletesTheBarAndLaterEventsChangeNothing) {
    openProgress();
    report(1'000.0, "/data/one");
    report(-1.0, "Job completed!\n");
    EXPECT_EQ(window->progressDone, 1'000'000.0);
    EXPECT_EQ(window->progressDialog->GetValue(), 1'000'000);
    EXPECT_EQ(message(), "Applying Encryption (100.0%)\n\nJob completed!\n");

    report(5'000.0, "/data/two");
    EXPECT_EQ(window->progressDialog->GetValue(), 1'000'000);
    EXPECT_EQ(message(), "Applying Encryption (100.0%)\n\nJob completed!\n");
}

TEST_F(JobFrontEndTest, ALongPathLosesItsBeginningNotItsName) {
    openProgress();
    const std::string folder = "/srv/" + std::string(300, 'd');
    report(10.0, folder + "/final-name.txt");
    const wxString shown = message().AfterFirst('\n').AfterFirst('\n');
    EXPECT_TRUE(shown.StartsWith("...")) << shown.utf8_string();
    EXPECT_TRUE(shown.EndsWith("/final-name.txt")) << shown.utf8_string();
    EXPECT_LT(shown.length(), folder.size());
}

TEST_F(JobFrontEndTest, CancellingTheDialogRequestsABreak) {
    openProgress();
    report(1'000.0, "/data/one");
    clickCancel(window->progressDialog.get());
    report(1'000.0, "/data/one");
    EXPECT_TRUE(window->breakRequested);
    EXPECT_TRUE(window->stopRequested());
    report(1'000.0, "/data/one");
    EXPECT_TRUE(window->breakRequested) << "the dialog keeps reporting the cancel";
}

TEST_F(JobFrontEndTest, TheCancelButtonStaysUsableWhileTheJobYields) {
    openProgress();
    bool dialogEnabled = false;
    bool mainWindowEnabled = true;
    window->CallAfter([&] {
        dialogEnabled = window->progressDialog->IsEnabled();
        mainWindowEnabled = window->IsEnabled();
    });
    window->yield();
    EXPECT_TRUE(dialogEnabled);
    EXPECT_FALSE(mainWindowEnabled) << "the progress dialog is application-modal";
}

TEST_F(JobFrontEndTest, AReportWithoutAJobMeansStop) {
    report(1.0, "/data/stray");
    EXPECT_TRUE(window->stopRequested());
    openProgress();
    EXPECT_FALSE(window->stopRequested()) << "opening the progress display clears the request";
}

TEST_F(JobFrontEndTest, WorkerThreadsReportThroughTheEventQueue) {
    openProgress();
    std::thread worker([this] {
        window->report(250'000.0, "/data/from-a-worker");
        window->yield(); // does nothing off the GUI thread
    });
    worker.join();
    EXPECT_EQ(window->progressDone, 0.0) << "nothing is shown before the GUI thread handles events";
    processPendingEvents();
    EXPECT_EQ(window->progressDone, 250'000.0);
}

TEST_F(JobFrontEndTest, ClosingTheProgressBringsItToTheEnd) {
    window->showBusy();
    openProgress();
    EXPECT_EQ(window->busyInfo, nullptr) << "the busy notice goes when the progress display opens";
    EXPECT_FALSE(wxIsBusy());
    report(300'000.0, "/data/one");
    window->closeProgress();
    EXPECT_EQ(window->progressDialog, nullptr);
    EXPECT_EQ(window->progressDone, 1'000'000.0);
}

TEST_F(JobFrontEndTest, AJobEndingEarlyLeavesTheWindowIdle) {
    window->beginJob();
    window->showBusy();
    window->endJob();
    EXPECT_EQ(window->busyInfo, nullptr);
    EXPECT_FALSE(wxIsBusy());

    window->beginJob();
    openProgress();
    window->endJob();
    EXPECT_EQ(window->progressDialog, nullptr);
    EXPECT_TRUE(window->IsEnabled());
}

TEST_F(JobFrontEndTest, ReportSummaryBoxes) {
    const std::string completed = "OPERATION COMPLETED!\n\nProcessed 2 file(s), 4096 bytes\n"
                                  "With 0 error(s), 0 warning(s), 0 break(s)\n"
                                  "Time elapsed 0.50 sec (0.01 MByte/sec)\n";
    wxTEST_DIALOG(window->showReport(completed, false),
                  ExpectMessageBox("REPORT SUMMARY", wxString::FromUTF8(completed), wxICON_INFORMATION));

    const std::string stopped = "USER BREAK!\n\nProcessed 2 file(s), 4096 bytes\n"
                                "With 0 error(s), 0 warning(s), 1 break(s)\n"
                                "Time elapsed 0.50 sec (0.01 MByte/sec)\n";
    wxTEST_DIALOG(window->showReport(stopped, true),
                  ExpectMessageBox("REPORT SUMMARY", wxString::FromUTF8(stopped), wxICON_ERROR));
}

TEST_F(JobFrontEndTest, RefusalsAreErrorBoxes) {
    const std::string text = "Passwords are empty or don't match each other.\nPlease re-type them...";
    wxTEST_DIALOG(window->showError("ERROR MESSAGE", text),
                  ExpectMessageBox("ERROR MESSAGE", wxString::FromUTF8(text), wxICON_ERROR));
}

// The job's progress dialog disables the window, which takes the focus from its controls; when the job
// is over, the control that had it gets it back.
TEST_F(JobFrontEndTest, TheFocusReturnsToItsControlWhenTheJobEnds) {
    window->Raise();
    window->passwordField->SetFocus();
    ASSERT_TRUE(settlesTo([&] { return wxWindow::FindFocus() == window->passwordField; }));
    window->beginJob();
    openProgress();
    processPendingEvents();
    window->closeProgress();
    window->endJob();
    EXPECT_TRUE(settlesTo([&] { return wxWindow::FindFocus() == window->passwordField; }))
        << "focus on " << static_cast<void*>(wxWindow::FindFocus());
}

} // namespace quillmarsh::testing
