#pragma once

#include "app/MyMainDialog.h"
#include "common/ProgressSink.h"
#include "job/JobDialogue.h"
#include "log/ActivityLog.h"
#include "platform/InstanceRequest.h"
#include "settings/Parameters.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/timer.h>
#include <wx/weakref.h>

class wxBusyInfo;
class wxChildFocusEvent;
class wxContextMenuEvent;
class wxDropFilesEvent;
class wxMoveEvent;
class wxProgressDialog;
class wxMenu;
class wxThreadEvent;

namespace quillmarsh {

// The main window: a small dialog that stays on the desktop as a drop target. It owns the settings
// record for the whole run, carries the mode and password controls, zooms between the full window and
// an icon square, moves and snaps under the mouse, and is the front end of a job (progress sink and
// dialogue). Its settings are saved whenever they change, at the end of a session and when it is
// destroyed.
class cMain : public MyMainDialog, public ProgressSink, public JobDialogue {
  public:
    explicit cMain(wxWindow* parent = nullptr, wxWindowID id = ids::kMainWindow);
    ~cMain() override;

    // Zooms in when forced or when zoomed out, otherwise zooms out to the icon square.
    void setZoom(bool forceZoomIn);

    // The settings record, read by a job for its whole run.
    Parameters& settings() { return parameters; }

    // Takes over settings accepted in the options dialog: a new key length empties both password
    // fields and limits them to it; transparency, stay-on-top and the mode line follow the new values.
    void applyOptions(const Parameters& edited);

    // The context menu's entries in their order, with separators.
    static std::unique_ptr<wxMenu> makeContextMenu();

    // Runs a job on the paths given to the program at its start, as a drop of them would. When one of
    // them does not exist or cannot be read, a box names it and no job runs: the user meant all of them.
    void runGivenPathsJob(const std::vector<std::filesystem::path>& givenPaths);

    // The "Verify files..." command: asks for files or a folder and verifies the encrypted files in them
    // with the password in the window's fields, writing nothing; the window's mode stays as it is.
    void verifyChosenFiles();

    // A later start of the program asked for this window (see cApp): it comes to the front, and runs a
    // job on the request's paths as on paths given at its own start, once it is free (no job, no dialog,
    // box or menu open). Requests that come while it is busy wait their turn, in order.
    void takeRequest(const InstanceRequest& request);

    // Writes the settings file now: the mode of the buttons, the zoom state and, where the program can
    // know it, the window's position (on Wayland it cannot: the position the file had is kept).
    void saveSettingsNow();

    // The session ends (SIGTERM, SIGHUP, the desktop's end of session): the settings are saved at once,
    // a running job is stopped after its current step (it cleans up as at a Cancel, without a report),
    // open dialogs and boxes are cancelled, and the window closes as at Esc. Idempotent.
    void endSession();
    bool ending() const { return sessionEnding; }
    // Called once when the window stops taking requests (it is ending or destroyed).
    std::function<void()> whenEnding;

    // ProgressSink: called by a job from any thread.
    void report(double units, const std::filesystem::path& displayPath) override;
    void yield() override;
    bool stopRequested() const override;

    // JobDialogue: called by a job on the GUI thread.
    void beginJob() override;
    void endJob() override;
    void showError(const std::string& caption, const std::string& text) override;
    void showBusy() override;
    void openProgress(const std::string& title, const std::string& caption, std::uint64_t files,
                      std::uint64_t bytes) override;
    void closeProgress() override;
    void showReport(const std::string& text, bool userBreak) override;
    void showJobReport(const std::string& text, bool userBreak,
                       const std::vector<FileOutcome>& outcomes) override;
    void openLog(const std::string& logPath, const std::string& readerPath) override;

  protected:
    // Event handlers, bound while the window is constructed.
    void _OnDropFiles(wxDropFilesEvent& event);
    void _OnProgressReport(wxThreadEvent& event);
    void _OnContextMenu(wxContextMenuEvent& event);
    void _OnClose(wxCloseEvent& event);
    void _OnCharHook(wxKeyEvent& event);
    void _OnMenuCommand(wxCommandEvent& event);
    void _OnLeftDown(wxMouseEvent& event);
    void _OnMouseMotion(wxMouseEvent& event);
    void _OnLeftUp(wxMouseEvent& event);
    void _OnLeftDoubleClick(wxMouseEvent& event);
    void _OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void _OnModeButton(wxCommandEvent& event);
    void _OnShowHideButton(wxCommandEvent& event);
    void _OnPasswordKeyUp(wxKeyEvent& event);
    void _OnRetypeKeyUp(wxKeyEvent& event);
    void _OnPasswordText(wxCommandEvent& event);
    void _OnRetypeText(wxCommandEvent& event);
    void _OnChildFocus(wxChildFocusEvent& event);
    void _OnMove(wxMoveEvent& event);

    // Runs a job over the dropped paths (in drop order) with this window as its front end.
    virtual void runDroppedJob(const std::vector<std::filesystem::path>& droppedPaths);

    // No job runs, no dialog, box or menu is open, no drag is under way: a new job may start.
    bool readyForJob() const;

    // Starts the reader on a file; a reader that cannot start, or fails at once, is named in an "ERROR" box.
    void openInReader(const std::string& readerPath, const std::string& file);

    Parameters parameters;

    // Layout and movement.
    wxSize laidOutSize;
    wxSize laidOutClientSize;
    wxSize pictureMinSize;
    bool dragging = false;
    wxPoint dragOffset;
    // Where the window manager tells the window where it is (X11). On Wayland the compositor moves the
    // window and never says where: no position is saved, and moves go through the compositor.
    bool positionKnown = true;
    bool compositorMoveArmed = false; // Wayland: the left button is down, a move starts once the mouse moves
    wxPoint pressPosition;            // where it went down, in screen coordinates
    int windowAlpha = 255; // the alpha last asked of the window (the window manager may not show it)

    // Password controls.
    bool passwordHidden = true;

    // The control of this window that last had the keyboard focus; it gets it back after a job.
    wxWeakRef<wxWindow> lastFocusedControl;

    // The job's progress display.
    std::unique_ptr<wxProgressDialog> progressDialog;
    std::atomic<bool> breakRequested{false};
    double progressDone = 0.0;
    std::string progressCaption;
    std::unique_ptr<wxBusyInfo> busyInfo;

    // The activity log's sink, attached while the window is constructed.
    LogSinkPtr logSink;

    // Jobs handed over by later starts, waiting until the window is free; the session's end.
    bool jobRunning = false;
    bool sessionEnding = false;
    std::deque<std::vector<std::filesystem::path>> waitingJobs;
    wxTimer waitTimer;     // looks again whether the window is free for a waiting job or for its end
    wxTimer positionTimer; // saves the position once a move has come to rest
    std::string lastSaveProblem;

  private:
    void bindEvents();
    void loadAndApplySettings();
    void installAccelerators();

    void applyTransparency(int level);
    void applyStayOnTop();
    void zoomIn();
    void zoomOut();
    void showControlsBelowPicture(bool shown);

    void applyStartupMode();
    void applyPasswordLimit();
    void enableForMode(int buttonId);
    void refreshModeLine();
    void setModeLine(int mode, bool atStartUp);
    int checkedMode() const;
    wxString encoderSummary() const;
    void colourRetypedText();
    void updateMeter();
    void passwordEdited();
    void passwordEmptied();
    void retypeEdited();
    void bindPasswordField(wxTextCtrl* field);
    void bindRetypeField(wxTextCtrl* field);
    wxTextCtrl* rebuildField(wxTextCtrl* field, void (cMain::*bindField)(wxTextCtrl*));
    void restoreFocus();

    void openWebPage(const char* address);
    void showCopyrights();
    void deleteLog();
    void disposeOfLogAtExit();
    void saveOrDeleteSettings();
    void takePositionAndMode();
    void runWaitingJobs();
    void finishEnding();
    void stopTakingRequests();
};

} // namespace quillmarsh
