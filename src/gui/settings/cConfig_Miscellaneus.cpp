#include "settings/cConfig_Miscellaneus.h"

#include <wx/checkbox.h>
#include <wx/slider.h>

namespace quillmarsh {

cConfig_Miscellaneus::cConfig_Miscellaneus(wxWindow* parent, Parameters* edited)
    : MyConfig_Miscellaneus(parent), settings(edited) {
    stayOnTop->SetValue(settings->alwaysStayOnTop);
    startMinimized->SetValue(settings->startUpMinimized);
    factoryReset->SetValue(settings->restoreFactorySettings);
    zoomedInTransparency->SetValue(settings->transparencyZoomedIn);
    zoomedOutTransparency->SetValue(settings->transparencyZoomedOut);
}

cConfig_Miscellaneus::~cConfig_Miscellaneus() {
    settings->alwaysStayOnTop = stayOnTop->GetValue();
    settings->startUpMinimized = startMinimized->GetValue();
    settings->restoreFactorySettings = factoryReset->GetValue();
    settings->transparencyZoomedIn = zoomedInTransparency->GetValue();
    settings->transparencyZoomedOut = zoomedOutTransparency->GetValue();
}

} // namespace quillmarsh
