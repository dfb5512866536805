#include "settings/cConfig_FileHandling.h"

#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace quillmarsh {

cConfig_FileHandling::cConfig_FileHandling(wxWindow* parent, Parameters* edited)
    : MyConfig_FileHandling(parent), settings(edited) {
    wipeTemporaries->SetValue(settings->turnOnWipingforTempFiles);
    wipePasses->SetValue(settings->wipingPassCounter);
    filenameMangling->SetValue(settings->filenameMangling);
    filenameExtension->SetValue(settings->filenameExtension);
    keepOriginal->SetValue(settings->keepOriginalFileAfterEncDec);
    forceNormalAttributes->SetValue(settings->forceFileAttribToNorm);
    restoreLastWrite->SetValue(settings->restoreLastWriteFileAttrib);
    enableWiping();
}

cConfig_FileHandling::~cConfig_FileHandling() {
    settings->turnOnWipingforTempFiles = wipeTemporaries->GetValue();
    settings->wipingPassCounter = wipePasses->GetValue();
    settings->filenameMangling = filenameMangling->GetValue();
    settings->filenameExtension = filenameExtension->GetValue();
    settings->keepOriginalFileAfterEncDec = keepOriginal->GetValue();
    settings->forceFileAttribToNorm = forceNormalAttributes->GetValue();
    settings->restoreLastWriteFileAttrib = restoreLastWrite->GetValue();
}

void cConfig_FileHandling::checkBoxToggled(int id) {
    if (id == ids::options::kWipeTemporaries) {
        enableWiping();
    }
}

void cConfig_FileHandling::enableWiping() {
    const bool wiping = wipeTemporaries->GetValue();
    wipePassesLabel->Enable(wiping);
    wipePasses->Enable(wiping);
}

} // namespace quillmarsh
