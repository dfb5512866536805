// The main window's commands: context menu, keyboard accelerators and what each command does.
#include "ProductInfo.h"
#include "about/AboutCommand.h"
#include "app/WindowIds.h"
#include "app/cMain.h"
#include "crypto/Catalogue.h"
#include "settings/OptionsCommand.h"

#include <wx/accel.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <array>

namespace quillmarsh {

namespace {

struct Command {
    int id;
    const char* label;
    char key;
    bool separatorAfter;
};

// The entries in menu order. The labels are looked up for translation where they are used.
constexpr std::array<Command, 10> kCommands{{
    {ids::kOpenLog, "&Open log file\tCtrl-O", 'O', false},
    {ids::kDeleteLog, "&Delete log file\tCtrl-D", 'D', true},
    {ids::kSettings, "&Settings...\tCtrl-S", 'S', true},
    {ids::kZoom, "&Zoom in/out\tCtrl-Z", 'Z', false},
    {ids::kMinimize, "&Minimize\tCtrl-M", 'M', true},
    {ids::kDonation, "Make a dona&tion! (online)\tCtrl-T", 'T', true},
    {ids::kHelp, "&Help (online)\tCtrl-H", 'H', false},
    {ids::kCopyright, "&Copyright\tCtrl-C", 'C', false},
    {ids::kAbout, "&About...\tCtrl-A", 'A', true},
    {ids::kExit, "E&xit\tCtrl-X", 'X', false},
}};

} // namespace

std::unique_ptr<wxMenu> cMain::makeContextMenu() {
    auto menu = std::make_unique<wxMenu>();
    for (const Command& command : kCommands) {
        menu->Append(command.id, wxGetTranslation(command.label));
        if (command.separatorAfter) {
            menu->AppendSeparator();
        }
    }
    return menu;
}

void cMain::installAccelerators() {
    std::array<wxAcceleratorEntry, kCommands.size()> entries;
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        entries[i].Set(wxACCEL_CTRL, kCommands[i].key, kCommands[i].id);
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void cMain::_OnContextMenu(wxContextMenuEvent&) {
    const std::unique_ptr<wxMenu> menu = makeContextMenu();
    PopupMenu(menu.get());
}

void cMain::_OnMenuCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
    case ids::kOpenLog:
        startReader(parameters.textReaderPath, wxString::FromUTF8(parameters.logFilename));
        break;
    case ids::kDeleteLog:
        break;
    case ids::kSettings:
        runOptionsDialog(*this);
        break;
    case ids::kZoom:
        setZoom(false);
        break;
    case ids::kMinimize:
        if (!IsIconized()) {
            Iconize(true);
        }
        break;
    case ids::kDonation:
        openWebPage(kDonationPage);
        break;
    case ids::kHelp:
        openWebPage(kHelpPage);
        break;
    case ids::kCopyright:
        showCopyrights();
        break;
    case ids::kAbout:
        runAboutBox(this);
        break;
    case ids::kExit:
        Destroy();
        break;
    default:
        event.Skip();
        break;
    }
}

void cMain::applyOptions(const Parameters& edited) {
    const int keyLength = CipherCatalogue().keyLengths.lookup(edited.keyLengthEncryption);
    const bool newKeyLength = keyLength != parameters.keyLengthBytes;
    const std::wstring password = parameters.password;
    const std::wstring passwordRetyped = parameters.passwordRetyped;
    parameters = edited;
    parameters.password = password;
    parameters.passwordRetyped = passwordRetyped;
    parameters.resolve();
    if (newKeyLength) {
        passwordField->Clear();
        retypeField->Clear();
        applyPasswordLimit();
        passwordEdited();
    }
    applyTransparency(parameters.showNormal ? parameters.transparencyZoomedIn : parameters.transparencyZoomedOut);
    applyStayOnTop();
    refreshModeLine();
}

void cMain::startReader(const std::string& readerPath, const wxString& filePath) {
    // The reader gets the file as one argument; no shell ever sees the path.
    const wxString reader = wxString::FromUTF8(readerPath);
    const wxString arguments[] = {reader, filePath};
    const wchar_t* argv[] = {arguments[0].wc_str(), arguments[1].wc_str(), nullptr};
    wxLogNull quiet; // a reader that cannot be started is not reported
    wxExecute(argv, wxEXEC_ASYNC);
}

void cMain::openWebPage(const char* address) {
    wxBusyCursor busy;
    wxLogNull quiet;
    wxLaunchDefaultBrowser(address);
}

void cMain::showCopyrights() {
    // Next to the program in the build tree; in <prefix>/share/quillmarsh once installed.
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxFileName notice(program.GetPath(), "copyrights.txt");
    if (!notice.FileExists()) {
        notice.AssignDir(program.GetPath());
        notice.AppendDir("..");
        notice.AppendDir("share");
        notice.AppendDir("quillmarsh");
        notice.SetFullName("copyrights.txt");
        notice.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    }
    startReader(parameters.textReaderPath, notice.GetFullPath());
}

} // namespace quillmarsh
