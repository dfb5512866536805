#include "settings/cConfig_Logging.h"

#include "log/TextReader.h"
#include "settings/ChoiceTransfer.h"
#include "settings/PathChecks.h"
#include "settings/Pickers.h"
#include "settings/WarningBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

namespace {

wxString folderOf(const wxTextCtrl* pathText) {
    return wxFileName(pathText->GetValue()).GetPath();
}

} // namespace

cConfig_Logging::cConfig_Logging(wxWindow* parent, Parameters* edited)
    : MyConfig_Logging(parent), settings(edited) {
    fileLogging->SetValue(settings->turnOnFileLogging);
    showName(verbosity, settings->logVerboseLevelParam);
    openLogOnError->SetValue(settings->automaticOpenLogOnError);
    deleteLogOnExit->SetValue(settings->deleteLogFileOnExit);
    logFile->ChangeValue(wxString::FromUTF8(settings->logFilename));
    reader->ChangeValue(wxString::FromUTF8(settings->textReaderPath));
    enableLogging();
}

cConfig_Logging::~cConfig_Logging() {
    settings->turnOnFileLogging = fileLogging->GetValue();
    storeName(verbosity, settings->logVerboseLevelParam);
    settings->automaticOpenLogOnError = openLogOnError->GetValue();
    settings->deleteLogFileOnExit = deleteLogOnExit->GetValue();

    settings->logFilename = logFile->GetValue().utf8_string();
    if (checkLogPath(settings->logFilename)) {
        showSettingWarning(GetParent(),
                           _("Preferred log filename seems referring to a wrong/readonly path.\n") +
                               _("Due to that, it has been assigned to the default standard path.\n\n") +
                               "LOG='" + wxString::FromUTF8(settings->logFilename) + "'\n");
    }
    settings->textReaderPath = reader->GetValue().utf8_string();
    if (checkReaderPath(settings->textReaderPath)) {
        showSettingWarning(GetParent(),
                           _("Preferred log reader application seems referring to a wrong path.\n") +
                               _("Due to that, it has been assigned to the default standard path.\n\n") +
                               "APP='" + wxString::FromUTF8(settings->textReaderPath) + "'\n");
    }
}

void cConfig_Logging::checkBoxToggled(int id) {
    if (id == ids::options::kFileLogging) {
        enableLogging();
    }
}

void cConfig_Logging::buttonPressed(int id) {
    switch (id) {
    case ids::options::kOpenLog:
        openLogFile();
        break;
    case ids::options::kPickLogFile:
        pickLogFilePath();
        break;
    case ids::options::kPickReader:
        pickReaderPath();
        break;
    default:
        break;
    }
}

void cConfig_Logging::enableLogging() {
    const bool on = fileLogging->GetValue();
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{verbosityLabel, verbosity, openLogOnError, deleteLogOnExit,
                                          logFileLabel, logFile, openLog, pickLogFile}) {
        control->Enable(on);
    }
}

void cConfig_Logging::openLogFile() {
    // Reader and log are handed over as they stand, as program and argument: no shell reads them.
    openInTextReader(reader->GetValue().utf8_string(), logFile->GetValue().utf8_string());
}

void cConfig_Logging::pickLogFilePath() {
    FilePicker dialog(this, _("Save log file"), folderOf(logFile), "quillmarsh.txt",
                      _("Text files (*.txt)|*.txt|Log files (*.log)|*.log"),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK) {
        logFile->ChangeValue(dialog.GetPath());
    }
}

void cConfig_Logging::pickReaderPath() {
    FilePicker dialog(this, _("Save app filename"), folderOf(reader), wxEmptyString,
                      _("Programs (*)|*|All files (*.*)|*.*"), wxFD_OPEN);
    if (dialog.ShowModal() == wxID_OK) {
        reader->ChangeValue(dialog.GetPath());
    }
}

} // namespace quillmarsh
