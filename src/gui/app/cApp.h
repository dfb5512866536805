#pragma once

#include <wx/app.h>

namespace quillmarsh {

class cMain;

// The application object: checks the processor, creates the main window, gives it its icon and shows
// it. All other start-up and shutdown work belongs to the main window.
class cApp : public wxApp {
  public:
    ~cApp() override = default;
    bool OnInit() override;

  private:
    cMain* mainWindow = nullptr; // owned by the window hierarchy; deletes itself when destroyed
};

} // namespace quillmarsh
