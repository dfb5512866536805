#include "settings/cConfig_Encryption.h"

#include "common/Catalogue.h"
#include "settings/ChoiceTransfer.h"
#include "settings/ExtraSettings.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

namespace quillmarsh {

cConfig_Encryption::cConfig_Encryption(wxWindow* parent, Parameters* edited)
    : MyConfig_Encryption(parent), settings(edited) {
    showName(cipher, settings->encryptionAlgorithm);
    showName(keyLength, settings->keyLengthEncryption);
    showName(mode, settings->operationMode);
    showName(digest, settings->digestForEncryption);
    showName(fileFormat, fileFormatName(settings->fileFormat));
    showBlockSize();
    Bind(wxEVT_CHOICE, &cConfig_Encryption::onChoice, this);
}

cConfig_Encryption::~cConfig_Encryption() {
    storeName(cipher, settings->encryptionAlgorithm);
    storeName(keyLength, settings->keyLengthEncryption);
    storeName(mode, settings->operationMode);
    storeName(digest, settings->digestForEncryption);
    std::string format = fileFormatName(settings->fileFormat);
    storeName(fileFormat, format);
    settings->fileFormat = fileFormatNamed(format).value_or(settings->fileFormat);
    if (settings->operationMode != "cbc") {
        settings->useCHUNKing = false;
    }
}

void cConfig_Encryption::onChoice(wxCommandEvent& event) {
    showBlockSize();
    event.Skip();
}

void cConfig_Encryption::showBlockSize() {
    const int bits = CipherCatalogue().blockBits(cipher->GetStringSelection().utf8_string());
    blockSize->ChangeValue(wxString::Format("%d", bits));
}

} // namespace quillmarsh
