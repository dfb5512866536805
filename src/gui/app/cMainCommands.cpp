// The main window's commands: context menu, keyboard accelerators and what each command does.
#include "ProductInfo.h"
#include "about/AboutCommand.h"
#include "app/CopyrightsFile.h"
#include "app/WindowIds.h"
#include "app/cMain.h"
#include "common/Catalogue.h"
#include "log/TextReader.h"
#include "settings/OptionsCommand.h"

#include <array>
#include <vector>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace quillmarsh {

namespace {

// One entry of the context menu. The same table drives both makeContextMenu and
// installAccelerators, so a command added here gets its menu item and, if key is set, its Ctrl
// shortcut together. Its id must also be handled in _OnMenuCommand.
struct Command {
    int id;
    const char* label;
    char key; // with Ctrl; 0: no accelerator
    bool separatorAfter;
};

// The entries in menu order. The labels are looked up for translation where they are used.
constexpr std::array<Command, 11> kCommands{{
    {ids::kVerifyFiles, "&Verify files...", 0, true},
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

// Builds a fresh menu on each call and hands ownership to the caller. The text after the tab in
// each label, such as Ctrl-O, is only shown beside the item; the keys themselves work through
// installAccelerators.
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

// Collects a Ctrl entry for each command with a non-zero key, ten of the eleven since Verify files
// has none, so each shortcut sends the same command id as its menu item.
void cMain::installAccelerators() {
    std::vector<wxAcceleratorEntry> entries;
    for (const Command& command : kCommands) {
        if (command.key != 0) {
            entries.emplace_back(wxACCEL_CTRL, command.key, command.id);
        }
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

// The menu only has to live while PopupMenu runs, because PopupMenu returns once the menu is
// dismissed; a chosen item arrives as a command event for _OnMenuCommand.
void cMain::_OnContextMenu(wxContextMenuEvent&) {
    const std::unique_ptr<wxMenu> menu = makeContextMenu();
    PopupMenu(menu.get());
}

// Ids not listed are skipped, so other handlers can still see them.
void cMain::_OnMenuCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
    case ids::kOpenLog:
        openInReader(parameters.textReaderPath, parameters.logFilename);
        break;
    case ids::kDeleteLog:
        deleteLog();
        break;
    case ids::kSettings:
        runOptionsDialog(*this);
        break;
    // Passing false toggles between the two sizes instead of forcing the full one, and the new
    // size is saved at once.
    case ids::kZoom:
        setZoom(false);
        saveSettingsNow();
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
    case ids::kVerifyFiles:
        verifyChosenFiles();
        break;
    default:
        event.Skip();
        break;
    }
}

// Takes the parameters edited in the settings dialog but keeps the two passwords currently typed
// rather than those in the edited copy. The key length is compared before the copy replaces the
// old parameters. Only when it changes are both fields cleared and limited to the new byte count,
// and passwordEdited then stores the empty text and greys the retype field and meter.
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
    applyTransparency(parameters.showNormal ? parameters.transparencyZoomedIn
                                            : parameters.transparencyZoomedOut);
    applyStayOnTop();
    refreshModeLine();
    saveSettingsNow();
}

// Shows a busy cursor while the browser is launched, and wxLogNull keeps wxWidgets from logging a
// launch failure while it is in scope; the launch result is not used.
void cMain::openWebPage(const char* address) {
    wxBusyCursor busy;
    wxLogNull quiet;
    wxLaunchDefaultBrowser(address);
}

void cMain::showCopyrights() {
    const std::filesystem::path program(wxStandardPaths::Get().GetExecutablePath().fn_str().data());
    openInReader(parameters.textReaderPath, copyrightsFile(program.parent_path()).string());
}

// A reader that cannot be started is reported at once from the returned failure. One that fails
// later reaches the callback, which posts the message to the event loop and drops it if no
// application object exists. The lambda captures the path and file by value because that later
// message may come after this call has returned.
void cMain::openInReader(const std::string& readerPath, const std::string& file) {
    // Said on the GUI thread, whichever thread finds the failure.
    const auto tell = [readerPath, file](const std::string& reason) {
        const wxString text = wxString::Format(_("Unable to show '%s'.\n\nThe command\n\n%s\n\nfailed: "
                                                 "%s.\n\nThe text reader is set on the Logging "
                                                 "page of the settings."),
                                               wxString::FromUTF8(file),
                                               wxString::FromUTF8(readerCommandLine(readerPath, file)),
                                               wxString::FromUTF8(reason));
        wxMessageBox(text, "ERROR", wxOK | wxICON_ERROR, nullptr);
    };
    const auto failure = startTextReader(readerPath, file, [tell](const std::string& reason) {
        if (wxTheApp != nullptr) {
            wxTheApp->CallAfter([tell, reason] { tell(reason); });
        }
    });
    if (failure) {
        tell(*failure);
    }
}

} // namespace quillmarsh
