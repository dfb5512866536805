#pragma once

#include "app/WindowIds.h"
#include "settings/MyConfigPage.h"

class wxButton;

namespace quillmarsh {

// Layout of the "Logging" page: file logging, its verbosity, opening the log on errors, deleting it at
// exit, the log file and the program that shows it.
class MyConfig_Logging : public MyConfigPage {
  public:
    explicit MyConfig_Logging(wxWindow* parent, wxWindowID id = ids::options::kLoggingPage);

  protected:
    wxCheckBox* fileLogging;
    wxStaticText* verbosityLabel;
    wxChoice* verbosity;
    wxCheckBox* openLogOnError;
    wxCheckBox* deleteLogOnExit;
    wxStaticText* logFileLabel;
    wxTextCtrl* logFile;
    wxButton* openLog;
    wxButton* pickLogFile;
    wxStaticText* readerLabel;
    wxTextCtrl* reader;
    wxButton* pickReader;
};

} // namespace quillmarsh
