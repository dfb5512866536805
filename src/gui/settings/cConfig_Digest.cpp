#include "settings/cConfig_Digest.h"

#include "common/Catalogue.h"
#include "settings/ChoiceTransfer.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

namespace quillmarsh {

cConfig_Digest::cConfig_Digest(wxWindow* parent, Parameters* edited)
    : MyConfig_Digest(parent), settings(edited) {
    showName(digest, settings->digestAlgorithm);
    showSizes();
    Bind(wxEVT_CHOICE, &cConfig_Digest::onChoice, this);
}

cConfig_Digest::~cConfig_Digest() {
    storeName(digest, settings->digestAlgorithm);
}

void cConfig_Digest::onChoice(wxCommandEvent& event) {
    showSizes();
    event.Skip();
}

void cConfig_Digest::showSizes() {
    const DigestCatalogue catalogue;
    const std::string name = digest->GetStringSelection().utf8_string();
    digestBits->ChangeValue(wxString::Format("%d", catalogue.shownDigestBits(name)));
    blockBits->ChangeValue(wxString::Format("%d", catalogue.shownBlockBits(name)));
}

} // namespace quillmarsh
