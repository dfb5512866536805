#pragma once

#include <filesystem>
#include <vector>
#include <wx/app.h>

namespace quillmarsh {

class cMain;

// The application object: checks the processor, creates the main window, gives it its icon and shows
// it; paths on the command line ("quillmarsh PATH...") then go to a job as a drop of them would. All
// other start-up and shutdown work belongs to the main window.
class cApp : public wxApp {
  public:
    ~cApp() override = default;
    // Starts the toolkit; without a display it says so in a user's words and the program ends.
    bool Initialize(int& argumentCount, wxChar** arguments) override;
    bool OnInit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

  private:
    std::vector<std::filesystem::path> givenPaths; // absolute, in command-line order
    cMain* mainWindow = nullptr; // owned by the window hierarchy; deletes itself when destroyed
};

} // namespace quillmarsh
