#include "settings/MyConfig_Digest.h"

#include "settings/ChoiceTransfer.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

using namespace ids::options;

MyConfig_Digest::MyConfig_Digest(wxWindow* parent, wxWindowID id)
    : MyConfigPage(parent, id, _("Digest"),
                   _("The main window can compute a message digest of every dropped file (the Digest mode). "
                     "Choose its function here; the digests are written to the log.")) {
    const int gap = FromDIP(4);
    auto* grid = new wxFlexGridSizer(2, gap, FromDIP(8));
    grid->AddGrowableCol(1);

    const wxString digestTip = _("The digest function computed for every file in the Digest mode.");
    grid->Add(makeLabel(this, kDigestLabel, _("Set digest algorithm"), digestTip), 0,
              wxALIGN_CENTER_VERTICAL);
    digest = makeChoice(this, kDigest, kDigestChoices, digestTip);
    grid->Add(digest, 0, wxEXPAND);

    const wxString bitsTip = _("Show key length parameter according to choosen digest algorithm ");
    grid->Add(makeLabel(this, kDigestBitsLabel, _("Key length (bit) parameter"), bitsTip), 0,
              wxALIGN_CENTER_VERTICAL);
    digestBits = makeReadOnlyText(this, kDigestBits, bitsTip);
    grid->Add(digestBits, 0, wxEXPAND);

    const wxString blockTip = _("Show block size parameter according to choosen digest algorithm ");
    grid->Add(makeLabel(this, kDigestBlockLabel, _("Block size (bit) parameter"), blockTip), 0,
              wxALIGN_CENTER_VERTICAL);
    blockBits = makeReadOnlyText(this, kDigestBlock, blockTip);
    grid->Add(blockBits, 0, wxEXPAND);
    body->Add(grid, 0, wxEXPAND | wxALL, gap);

    logsNote = makeNote(_("Remember to activate Logs if you intend to use Digest as a standalone feature."),
                        9, false);
    logsNote->Wrap(FromDIP(380));
    body->Add(logsNote, 0, wxALL, gap);
}

} // namespace quillmarsh
