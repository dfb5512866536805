#include "settings/MyConfig_Encryption.h"

#include "settings/ChoiceTransfer.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

using namespace ids::options;

MyConfig_Encryption::MyConfig_Encryption(wxWindow* parent, wxWindowID id)
    : MyConfigPage(parent, id, _("Encryption"),
                   _("Set the encryption algorithm, its key length, the operation mode and the digest that "
                     "protects the content of encrypted files. The block size follows from the "
                     "algorithm.")) {
    const int gap = FromDIP(4);
    auto* grid = new wxFlexGridSizer(2, gap, FromDIP(8));
    grid->AddGrowableCol(1);

    const wxString cipherTip = _("Choose the cipher among aes, serpent, twofish, rc6 and mars.");
    grid->Add(makeLabel(this, kCipherLabel, _("Set encryption algorithm"), cipherTip), 0,
              wxALIGN_CENTER_VERTICAL);
    cipher = makeChoice(this, kCipher, kCipherChoices, cipherTip);
    grid->Add(cipher, 0, wxEXPAND);

    const wxString keyTip = _("The key length in bits. It also limits the length of the password (a 256-bit "
                              "key allows 32 characters); the engine always uses the full key length.");
    grid->Add(makeLabel(this, kKeyLengthLabel, _("Key length (bit) parameter"), keyTip), 0,
              wxALIGN_CENTER_VERTICAL);
    keyLength = makeChoice(this, kKeyLength, kKeyLengthChoices, keyTip);
    grid->Add(keyLength, 0, wxEXPAND);

    const wxString blockTip = _("The size of the block the cipher works on, in bits.");
    grid->Add(makeLabel(this, kCipherBlockLabel, _("Block size (bit) parameter"), blockTip), 0,
              wxALIGN_CENTER_VERTICAL);
    blockSize = makeReadOnlyText(this, kCipherBlock, blockTip);
    grid->Add(blockSize, 0, wxEXPAND);

    const wxString modeTip = _(
        "ECB encrypts every block on its own; CBC chains each block to the one before; CFB and OFB turn the "
        "cipher into a stream fed back from the ciphertext or from the cipher's own output; CTR encrypts a "
        "counter.");
    grid->Add(makeLabel(this, kModeLabel, _("Operation model parameter"), modeTip), 0,
              wxALIGN_CENTER_VERTICAL);
    mode = makeChoice(this, kMode, kModeChoices, modeTip);
    grid->Add(mode, 0, wxEXPAND);

    const wxString formatTip = _(
        "The format of newly encrypted files. compatible: the established format, which every earlier "
        "version reads, "
        "made with the cipher, key length, mode and digest above. modern: a key made memory-hard (Argon2id) "
        "from a fresh salt for every job, a key of its own for every file, and the content sealed "
        "(XChaCha20-Poly1305) in chunks that cannot be changed, reordered or cut unnoticed, on every core; "
        "only this program reads it. Files of both formats are always decrypted and verified.");
    grid->Add(makeLabel(this, kFileFormatLabel, _("File format"), formatTip), 0, wxALIGN_CENTER_VERTICAL);
    fileFormat = makeChoice(this, kFileFormat, kFileFormatChoices, formatTip);
    grid->Add(fileFormat, 0, wxEXPAND);
    body->Add(grid, 0, wxEXPAND | wxALL, gap);

    auto* digestGroup = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Encryption Digest"));
    wxStaticBox* box = digestGroup->GetStaticBox();
    const wxString digestTip =
        _("The digest function whose value is kept in every encrypted file and checked "
          "when it is decrypted.");
    digestGroup->Add(makeLabel(box, kEncryptionDigestLabel, _("Set digest algorithm"), digestTip), 1,
                     wxALIGN_CENTER_VERTICAL | wxALL, gap);
    digest = makeChoice(box, kEncryptionDigest, kDigestChoices, digestTip);
    digestGroup->Add(digest, 1, wxALL, gap);
    body->Add(digestGroup, 0, wxEXPAND | wxALL, gap);

    digestWarning = makeNote(
        _("Warning: \"Set digest algorithm\" here is specifically for encryption setting only."), 9, true);
    digestWarning->Wrap(FromDIP(380));
    body->Add(digestWarning, 0, wxALL, gap);
}

} // namespace quillmarsh
