#pragma once

#include "app/WindowIds.h"
#include "settings/MyConfigPage.h"

class wxSlider;

namespace quillmarsh {

// Layout of the "Miscellaneus" page: stay on top, start minimised, factory reset and the main window's
// transparency in its two zoom states.
class MyConfig_Miscellaneus : public MyConfigPage {
  public:
    explicit MyConfig_Miscellaneus(wxWindow* parent, wxWindowID id = ids::options::kMiscellaneusPage);

  protected:
    wxCheckBox* stayOnTop;
    wxCheckBox* startMinimized;
    wxCheckBox* factoryReset;
    wxSlider* zoomedInTransparency;
    wxSlider* zoomedOutTransparency;
    wxStaticText* transparencyWarning;
};

} // namespace quillmarsh
