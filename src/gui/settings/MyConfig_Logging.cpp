#include "settings/MyConfig_Logging.h"

#include "settings/ChoiceTransfer.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

using namespace ids::options;

MyConfig_Logging::MyConfig_Logging(wxWindow* parent, wxWindowID id)
    : MyConfigPage(parent, id, _("Logging"),
                   _("Switch the activity log file on or off, set how much it tells, whether it opens by "
                     "itself after errors and whether it is removed at exit, and choose its path and file "
                     "name.")) {
    const int gap = FromDIP(4);
    fileLogging = makeCheckBox(this, kFileLogging, _("Turn on file logging"),
                               _("The program's activity is written to a log file after every job."));
    body->Add(fileLogging, 0, wxALL, gap);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, _("File logging"));
    wxStaticBox* box = group->GetStaticBox();
    auto* verbosityRow = new wxBoxSizer(wxHORIZONTAL);
    const wxString verbosityTip =
        _("\"essential\" shows only the summary; \"minimal\" adds the errors; \"standard\" adds encryption, "
          "decryption and compression; \"full\" adds wiping and deleting information.");
    verbosityLabel = makeLabel(box, kVerbosityLabel, _("Log verbose level parameter"), verbosityTip);
    verbosityRow->Add(verbosityLabel, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    verbosity = makeChoice(box, kVerbosity, kVerbosityChoices, verbosityTip);
    verbosityRow->Add(verbosity, 1, wxALIGN_CENTER_VERTICAL);
    group->Add(verbosityRow, 0, wxEXPAND | wxALL, gap);

    openLogOnError =
        makeCheckBox(box, kOpenLogOnError, _("Automatically open log file on error(s)"),
                     _("After a job with errors the log is shown once the \"REPORT SUMMARY\" box "
                       "has been closed."));
    group->Add(openLogOnError, 0, wxALL, gap);
    deleteLogOnExit = makeCheckBox(box, kDeleteLogOnExit, _("Delete log file on exit"),
                                   _("The log file is deleted when the program ends, or wiped when wiping is "
                                     "on (File handling page)."));
    group->Add(deleteLogOnExit, 0, wxALL, gap);

    const wxString logTip = _("The path and file name of the log file.");
    logFileLabel = makeLabel(box, kLogFileLabel, _("Set log filename"), logTip);
    group->Add(logFileLabel, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    auto* logRow = new wxBoxSizer(wxHORIZONTAL);
    logFile = new wxTextCtrl(box, kLogFile);
    logFile->SetToolTip(logTip);
    logRow->Add(logFile, 1, wxALIGN_CENTER_VERTICAL);
    openLog = new wxButton(box, kOpenLog, _("Open"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    openLog->SetToolTip(_("Click over there to read log file."));
    logRow->Add(openLog, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    pickLogFile = new wxButton(box, kPickLogFile, _("Save"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    pickLogFile->SetToolTip(_("Fill 'Set log filename' using SAVE dialog box."));
    logRow->Add(pickLogFile, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    group->Add(logRow, 0, wxEXPAND | wxALL, gap);
    body->Add(group, 0, wxEXPAND | wxALL, gap);

    const wxString readerTip = _("The program that shows the log file (it gets the file's path).");
    readerLabel = makeLabel(this, kLogFileLabel, _("Set preferred log reader application"), readerTip);
    body->Add(readerLabel, 0, wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    auto* readerRow = new wxBoxSizer(wxHORIZONTAL);
    reader = new wxTextCtrl(this, kReader);
    reader->SetToolTip(readerTip);
    readerRow->Add(reader, 1, wxALIGN_CENTER_VERTICAL);
    pickReader = new wxButton(this, kPickReader, _("Save"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    pickReader->SetToolTip(_("Fill 'Set app filename' using SAVE dialog box."));
    readerRow->Add(pickReader, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    body->Add(readerRow, 0, wxEXPAND | wxALL, 2 * gap);
}

} // namespace quillmarsh
