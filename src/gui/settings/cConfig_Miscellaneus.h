#pragma once

#include "settings/MyConfig_Miscellaneus.h"
#include "settings/Parameters.h"

namespace quillmarsh {

// The "Miscellaneus" page on the dialog's settings copy: filled when built, written back when destroyed.
class cConfig_Miscellaneus : public MyConfig_Miscellaneus {
  public:
    cConfig_Miscellaneus(wxWindow* parent, Parameters* settings);
    ~cConfig_Miscellaneus() override;

  private:
    Parameters* settings;
};

} // namespace quillmarsh
