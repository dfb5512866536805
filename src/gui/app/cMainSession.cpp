// The main window across a session: requests of later starts, settings written as they change, and the
// end of the session.
#include "app/ModalWindows.h"
#include "app/WindowPresentation.h"
#include "app/cMain.h"
#include "settings/SettingsFile.h"

#include <wx/msgdlg.h>

namespace quillmarsh {

namespace {

// How often a waiting job or the session's end looks whether the window has become free.
constexpr int kWaitMilliseconds = 200;
// How long the window must stay where it was moved before its position is written.
constexpr int kPositionRestMilliseconds = 600;

} // namespace

bool cMain::readyForJob() const {
    return !jobRunning && !dragging && !compositorMoveArmed && !sessionEnding && !modalWindowOpen();
}

void cMain::takeRequest(const InstanceRequest& request) {
    if (sessionEnding) {
        return;
    }
    presentWindow(*this, request.activationToken);
    if (!request.paths.empty()) {
        waitingJobs.push_back(request.paths);
        runWaitingJobs();
    }
}

void cMain::runWaitingJobs() {
    if (waitingJobs.empty() || sessionEnding) {
        return;
    }
    if (!readyForJob()) {
        waitTimer.StartOnce(kWaitMilliseconds);
        return;
    }
    const std::vector<std::filesystem::path> paths = std::move(waitingJobs.front());
    waitingJobs.pop_front();
    runGivenPathsJob(paths);
    if (!waitingJobs.empty()) {
        CallAfter(&cMain::runWaitingJobs);
    }
}

void cMain::takePositionAndMode() {
    parameters.mainModality = checkedMode();
    if (positionKnown) {
        const wxPoint position = GetPosition();
        parameters.startupCoordX = position.x;
        parameters.startupCoordY = position.y;
    }
}

void cMain::saveSettingsNow() {
    takePositionAndMode();
    const auto problem = saveSettings(parameters);
    // A settings file that cannot be written is told once, not at every move of the window.
    if (problem && *problem != lastSaveProblem && !sessionEnding) {
        wxMessageBox(wxString::FromUTF8(*problem), "ERROR", wxOK | wxICON_ERROR, nullptr);
    }
    lastSaveProblem = problem.value_or("");
}

void cMain::_OnMove(wxMoveEvent& event) {
    event.Skip();
    if (positionKnown && IsShown()) {
        positionTimer.StartOnce(kPositionRestMilliseconds);
    }
}

void cMain::stopTakingRequests() {
    if (whenEnding) {
        auto told = std::move(whenEnding);
        whenEnding = nullptr;
        told();
    }
}

void cMain::endSession() {
    if (sessionEnding) {
        return;
    }
    sessionEnding = true;
    stopTakingRequests();
    waitingJobs.clear();
    saveSettingsNow();
    breakRequested = true;
    closeModalWindows();
    finishEnding();
}

void cMain::finishEnding() {
    // A job ends at its next step and cleans up; a dialog that was cancelled goes back to its caller.
    if (jobRunning || modalWindowOpen()) {
        breakRequested = true;
        closeModalWindows();
        waitTimer.StartOnce(kWaitMilliseconds);
        return;
    }
    Close();
}

} // namespace quillmarsh
