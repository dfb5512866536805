#include "settings/MyConfig_FileHandling.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace quillmarsh {

using namespace ids::options;

MyConfig_FileHandling::MyConfig_FileHandling(wxWindow* parent, wxWindowID id)
    : MyConfigPage(parent, id, _("File Handling"),
                   _("Configure secure wiping of temporary files, file name mangling and the \".aes\" "
                     "extension, whether the original file is kept, and whether read-only files are "
                     "handled by setting their attributes to normal.")) {
    const int gap = FromDIP(4);
    wipeTemporaries = makeCheckBox(this, kWipeTemporaries, _("Turn on wiping for temporary files"),
                                   _("Temporary files and the log file are deleted securely: they are "
                                     "overwritten several times with random bytes before they are removed. "
                                     "This makes processing much slower. (Hint: off)"));
    body->Add(wipeTemporaries, 0, wxALL, gap);

    auto* wiping = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Wiping"));
    wxStaticBox* wipingBox = wiping->GetStaticBox();
    const wxString passesTip = _("Set the number of overwrite passes used for wiping (a value above 0).");
    wipePassesLabel =
        makeLabel(wipingBox, kWipePassesLabel, _("Number of passes for wiping files"), passesTip);
    wiping->Add(wipePassesLabel, 1, wxALIGN_CENTER_VERTICAL | wxALL, gap);
    // The spin box takes its best size: GTK needs room for the entry and both of its buttons.
    wipePasses = new wxSpinCtrl(wipingBox, kWipePasses, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 1, 5, 3);
    wipePasses->SetToolTip(passesTip);
    wiping->Add(wipePasses, 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);
    body->Add(wiping, 0, wxEXPAND | wxALL, gap);

    filenameMangling = makeCheckBox(this, kFilenameMangling, _("Filename mangling/restoring"),
                                    _("File names (not their extensions) are replaced by random UUIDs when "
                                      "encrypting, and restored when decrypting."));
    body->Add(filenameMangling, 0, wxALL, gap);
    filenameExtension = makeCheckBox(this, kFilenameExtension, _("Append filename extension to \".aes\""),
                                     _("\".aes\" is appended to the name of every encrypted file and removed "
                                       "again when it is decrypted. (Hint: on)"));
    body->Add(filenameExtension, 0, wxALL, gap);
    keepOriginal = makeCheckBox(this, kKeepOriginal, _("Keep original file after cryption/decryption"),
                                _("The original file is not removed after it has been encrypted or "
                                  "decrypted."));
    body->Add(keepOriginal, 0, wxALL, gap);
    forceNormalAttributes = makeCheckBox(this, kForceNormalAttributes, _("Force file attribute to normal"),
                                         _("File attributes are set to normal before a file is deleted, so "
                                           "that read-only files can be handled too."));
    body->Add(forceNormalAttributes, 0, wxALL, gap);
    restoreLastWrite = makeCheckBox(this, kRestoreLastWrite, _("Restore last time write attribute"),
                                    _("The new file gets the last-write time of the file it was made from. "
                                      "(Hint: on)"));
    body->Add(restoreLastWrite, 0, wxALL, gap);
}

} // namespace quillmarsh
