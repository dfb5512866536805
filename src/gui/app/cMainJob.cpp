// The main window as a job's front end: progress events, the progress dialog, the busy notice and the
// message boxes of a job.
#include "app/DigestReport.h"
#include "app/GivenPaths.h"
#include "app/VerifyChooser.h"
#include "app/WindowIds.h"
#include "app/cMain.h"
#include "job/JobRunner.h"
#include "platform/TextConversion.h"

#include <charconv>
#include <wx/busyinfo.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

namespace quillmarsh {

namespace {

// One digit after the point whatever the user's locale says about decimal separators.
std::string percentText(double percent) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

void postProgressEvent(wxEvtHandler* target, double units, const wxString& text) {
    auto* event = new wxThreadEvent(wxEVT_THREAD, ids::kProgressReport);
    event->SetPayload(units);
    event->SetString(text);
    wxQueueEvent(target, event);
}

} // namespace

void cMain::_OnDropFiles(wxDropFilesEvent& event) {
    std::vector<std::filesystem::path> droppedPaths;
    droppedPaths.reserve(static_cast<std::size_t>(event.GetNumberOfFiles()));
    for (int i = 0; i < event.GetNumberOfFiles(); ++i) {
        droppedPaths.emplace_back(std::string(event.GetFiles()[i].fn_str()));
    }
    runDroppedJob(droppedPaths);
}

void cMain::runDroppedJob(const std::vector<std::filesystem::path>& droppedPaths) {
    JobRunner(parameters, *this, *this).run(droppedPaths);
}

void cMain::runGivenPathsJob(const std::vector<std::filesystem::path>& givenPaths) {
    const std::string unreadable = unreadablePathLines(givenPaths);
    if (!unreadable.empty()) {
        showError("ERROR MESSAGE",
                  "These files or folders cannot be worked on, so nothing was done:\n\n" + unreadable);
        return;
    }
    runDroppedJob(givenPaths);
}

void cMain::verifyChosenFiles() {
    const std::vector<std::filesystem::path> chosen = chooseFilesOrFolderToVerify(this);
    if (!chosen.empty()) {
        JobRunner(parameters, *this, *this, JobKind::Verification).run(chosen);
    }
    restoreFocus();
}

void cMain::report(double units, const std::filesystem::path& displayPath) {
    postProgressEvent(this, units, wxString(pathText(displayPath)));
}

void cMain::yield() {
    if (!wxThread::IsMain()) {
        return;
    }
    // Only the progress dialog stays usable while the job lets events through, so its Cancel button
    // works; without it (file discovery) the main window is the one left enabled.
    wxWindow* keepEnabled = progressDialog ? static_cast<wxWindow*>(progressDialog.get()) : this;
    wxSafeYield(keepEnabled, true);
}

bool cMain::stopRequested() const {
    return breakRequested.load();
}

void cMain::beginJob() {
    jobRunning = true;
    // While a job runs, thread events of any id show its progress, beside the permanent binding of
    // the progress report's own id.
    Bind(wxEVT_THREAD, &cMain::_OnProgressReport, this);
}

void cMain::endJob() {
    // Back to idle whatever way the job ended: no notice, no busy cursor, no progress dialog.
    busyInfo.reset();
    while (wxIsBusy()) {
        wxEndBusyCursor();
    }
    progressDialog.reset();
    Unbind(wxEVT_THREAD, &cMain::_OnProgressReport, this);
    jobRunning = false;
    restoreFocus();
}

void cMain::_OnChildFocus(wxChildFocusEvent& event) {
    event.Skip();
    wxWindow* focused = FindFocus();
    if (focused != nullptr && focused != this && IsDescendant(focused)) {
        lastFocusedControl = focused;
    }
}

void cMain::restoreFocus() {
    // While the job's boxes were open the window was disabled, which takes the keyboard focus from its
    // controls, and the box that closed last hands the focus to nobody. The user goes on where they
    // were, and the accelerators work at once.
    if (!IsShown() || IsIconized()) {
        return;
    }
    Raise();
    wxWindow* control = lastFocusedControl.get();
    if (control != nullptr && control->IsEnabled() && control->IsShownOnScreen()) {
        control->SetFocus();
    } else {
        SetFocus();
    }
}

void cMain::showError(const std::string& caption, const std::string& text) {
    if (sessionEnding) {
        return; // nobody is there to read it
    }
    wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK | wxICON_ERROR);
}

void cMain::showBusy() {
    wxBeginBusyCursor();
    busyInfo = std::make_unique<wxBusyInfo>(wxBusyInfoFlags()
                                                .Parent(this)
                                                .Text(_("<b>Building file list, please wait...</b>"))
                                                .Foreground(*wxBLACK)
                                                .Background(*wxWHITE)
                                                .Transparency(204));
}

void cMain::openProgress(const std::string& title, const std::string& caption, std::uint64_t, std::uint64_t) {
    progressCaption = caption;
    progressDone = 0.0;
    progressDialog = std::make_unique<wxProgressDialog>(
        wxString::FromUTF8(title), " \n\n ", static_cast<int>(kProgressScale), this,
        wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME |
            wxPD_REMAINING_TIME | wxPD_SMOOTH);
    // A session that is ending stops the job at its first step.
    breakRequested = sessionEnding;
    busyInfo.reset();
    if (wxIsBusy()) {
        wxEndBusyCursor();
    }
}

void cMain::closeProgress() {
    busyInfo.reset();
    if (wxIsBusy()) {
        wxEndBusyCursor();
    }
    if (!progressDialog) {
        return;
    }
    yield();
    postProgressEvent(this, -1.0, "Job completed!\n");
    yield();
    progressDialog->Close(false);
    progressDialog.reset();
}

void cMain::showReport(const std::string& text, bool userBreak) {
    if (sessionEnding) {
        return;
    }
    wxMessageBox(wxString::FromUTF8(text), _("REPORT SUMMARY"),
                 wxOK | (userBreak ? wxICON_ERROR : wxICON_INFORMATION));
}

void cMain::showJobReport(const std::string& text, bool userBreak, const std::vector<FileOutcome>& outcomes) {
    const std::string digests = reportedDigestLines(outcomes);
    if (digests.empty() || sessionEnding) {
        showReport(text, userBreak);
        return;
    }
    DigestReportDialog box(this, wxString::FromUTF8(text), wxString::FromUTF8(digests),
                           wxOK | wxCENTRE | (userBreak ? wxICON_ERROR : wxICON_INFORMATION));
    box.ShowModal();
}

void cMain::openLog(const std::string& logPath, const std::string& readerPath) {
    if (!sessionEnding) {
        openInReader(readerPath, logPath);
    }
}

void cMain::_OnProgressReport(wxThreadEvent& event) {
    if (!progressDialog) {
        breakRequested = true;
        return;
    }
    const double units = event.GetPayload<double>();
    progressDone = units < 0.0 ? kProgressScale : progressDone + units;
    if (progressDone > kProgressScale) {
        return;
    }
    wxClientDC dc(this);
    const wxString shown = wxControl::Ellipsize(event.GetString(), dc, wxELLIPSIZE_START,
                                                progressDialog->GetSize().GetWidth() - 60);
    const wxString message = wxString::FromUTF8(progressCaption) +
                             wxString::FromUTF8(percentText(progressDone * 0.0001)) + "%)\n\n" + shown;
    breakRequested = !progressDialog->Update(static_cast<int>(progressDone), message);
    progressDialog->Refresh();
}

} // namespace quillmarsh
