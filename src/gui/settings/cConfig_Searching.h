#pragma once

#include "settings/MyConfig_Searching.h"
#include "settings/Parameters.h"

namespace quillmarsh {

// The "Searching" page on the dialog's settings copy: filled when built, written back when destroyed.
class cConfig_Searching : public MyConfig_Searching {
  public:
    cConfig_Searching(wxWindow* parent, Parameters* settings);
    ~cConfig_Searching() override;

  private:
    Parameters* settings;
};

} // namespace quillmarsh
