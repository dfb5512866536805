#pragma once

#include "platform/SingleInstance.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>

namespace quillmarsh {

class cMain;

// The application object: checks the processor, creates the main window, gives it its icon and shows
// it; paths on the command line ("quillmarsh PATH...") then go to a job as a drop of them would. One
// window runs per user: a later start hands its paths to the running window and ends with status 0.
// The end of a session (SIGTERM, SIGHUP, the desktop's end-session events) saves the settings and closes
// the window. All other start-up and shutdown work belongs to the main window.
class cApp : public wxApp {
  public:
    ~cApp() override = default;
    // Chooses the display backend and starts the toolkit; without a display it says so in a user's
    // words and the program ends.
    bool Initialize(int& argumentCount, wxChar** arguments) override;
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

  private:
    // Settles which process runs the window; true when this one does.
    bool claimTheWindow();
    void serveLaterStarts();
    void endSession();

    std::vector<std::filesystem::path> givenPaths; // absolute, in command-line order
    std::string activationToken;                   // the desktop's, for a window that is already running
    std::unique_ptr<SingleInstance> instance;
    std::atomic<bool> takingRequests{false};
    int exitStatus = -1;         // set when this start ends without a window of its own
    cMain* mainWindow = nullptr; // owned by the window hierarchy; deletes itself when destroyed
};

} // namespace quillmarsh
