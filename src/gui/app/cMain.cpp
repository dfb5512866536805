#include "app/cMain.h"

#include "app/DisplayBackend.h"
#include "app/WindowDecorations.h"
#include "app/WindowIds.h"
#include "job/LogDeletion.h"
#include "settings/SettingsFile.h"

#include <wx/busyinfo.h>
#include <wx/display.h>
#include <wx/generic/statbmpg.h>
#include <wx/generic/stattextg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

namespace quillmarsh {

namespace {

ScreenSize primaryScreenSize() {
    const wxRect screen = wxDisplay().GetGeometry();
    return ScreenSize{screen.GetWidth(), screen.GetHeight()};
}

void showErrorBox(const std::string& text) {
    wxMessageBox(wxString::FromUTF8(text), "ERROR", wxOK | wxICON_ERROR, nullptr);
}

} // namespace

cMain::cMain(wxWindow* parent, wxWindowID id) : MyMainDialog(parent, id), parameters(primaryScreenSize()) {
    laidOutSize = GetSize();
    laidOutClientSize = GetClientSize();
    pictureMinSize = picture->GetMinSize();
    passwordHidden = true;
    positionKnown = !onWayland();
    DragAcceptFiles(true);
    bindEvents();
    loadAndApplySettings();
    enableForMode(parameters.mainModality == kModeDigest ? ids::kDigest : 0);
    if (parameters.showNormal) {
        setZoom(true);
    } else {
        parameters.showNormal = true; // so that setZoom zooms out
        setZoom(false);
    }
    Move(parameters.startupCoordX, parameters.startupCoordY);
    applyStayOnTop();
    wxToolTip::SetAutoPop(20000);
    Show();
    // wxWidgets gives a new window the frame of its creation style when it appears on the screen, even
    // when it starts as the borderless icon square: the frame follows the zoom state from here on.
    setWindowDecorated(*this, parameters.showNormal);
    installAccelerators();
}

cMain::~cMain() {
    stopTakingRequests();
    waitTimer.Stop();
    positionTimer.Stop();
    // A job's windows go first, should the window be destroyed while one is open.
    progressDialog.reset();
    busyInfo.reset();
    if (parameters.deleteLogFileOnExit) {
        disposeOfLogAtExit();
    }
    saveOrDeleteSettings();
    detachActivityLog(logSink);
}

void cMain::bindEvents() {
    Bind(wxEVT_DROP_FILES, &cMain::_OnDropFiles, this);
    Bind(wxEVT_THREAD, &cMain::_OnProgressReport, this, ids::kProgressReport);
    Bind(wxEVT_CONTEXT_MENU, &cMain::_OnContextMenu, this);
    Bind(wxEVT_CLOSE_WINDOW, &cMain::_OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &cMain::_OnCharHook, this);
    Bind(wxEVT_MENU, &cMain::_OnMenuCommand, this, ids::kFirstCommand, ids::kLastCommand);
    for (wxWindow* handle : std::initializer_list<wxWindow*>{this, picture, passwordLabel, retypeLabel}) {
        handle->Bind(wxEVT_LEFT_DOWN, &cMain::_OnLeftDown, this);
        handle->Bind(wxEVT_MOTION, &cMain::_OnMouseMotion, this);
        handle->Bind(wxEVT_LEFT_UP, &cMain::_OnLeftUp, this);
        handle->Bind(wxEVT_LEFT_DCLICK, &cMain::_OnLeftDoubleClick, this);
    }
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &cMain::_OnMouseCaptureLost, this);
    Bind(wxEVT_RADIOBUTTON, &cMain::_OnModeButton, this);
    Bind(wxEVT_BUTTON, &cMain::_OnShowHideButton, this);
    Bind(wxEVT_CHILD_FOCUS, &cMain::_OnChildFocus, this);
    Bind(wxEVT_MOVE, &cMain::_OnMove, this);
    waitTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { sessionEnding ? finishEnding() : runWaitingJobs(); });
    positionTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        const wxPoint position = GetPosition();
        if (!dragging && (position.x != parameters.startupCoordX || position.y != parameters.startupCoordY)) {
            saveSettingsNow();
        }
    });
    bindPasswordField(passwordField);
    bindRetypeField(retypeField);
}

void cMain::loadAndApplySettings() {
    if (const auto problem = loadSettings(parameters, primaryScreenSize())) {
        showErrorBox(*problem);
    }
    applyStartupMode();
    parameters.resolve();
    applyPasswordLimit();
    logSink = attachActivityLog(parameters.logFilename);
}

void cMain::disposeOfLogAtExit() {
    detachActivityLog(logSink);
    disposeOfLogFile(parameters);
}

void cMain::saveOrDeleteSettings() {
    if (parameters.restoreFactorySettings) {
        if (const auto problem = deleteSettingsFile()) {
            showErrorBox(*problem);
        }
        return;
    }
    takePositionAndMode();
    if (const auto problem = saveSettings(parameters)) {
        showErrorBox(*problem);
    }
}

void cMain::deleteLog() {
    const wxString question =
        wxString::Format(_("Are you sure to delete '%s'?"), wxString::FromUTF8(parameters.logFilename));
    if (wxMessageBox(question, _("Question"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) == wxYES) {
        deleteActivityLog(logSink, parameters);
    }
}

void cMain::_OnClose(wxCloseEvent&) {
    Destroy();
}

void cMain::_OnCharHook(wxKeyEvent& event) {
    // The window has no cancel button, so Esc is turned into the close request here.
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        Close();
        return;
    }
    event.Skip();
}

} // namespace quillmarsh
