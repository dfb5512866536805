#pragma once

#include "settings/MyConfig_FileHandling.h"
#include "settings/Parameters.h"

namespace quillmarsh {

// The "File handling" page on the dialog's settings copy: filled when built, written back when
// destroyed. The number of passes can be set only while wiping is on.
class cConfig_FileHandling : public MyConfig_FileHandling {
  public:
    cConfig_FileHandling(wxWindow* parent, Parameters* settings);
    ~cConfig_FileHandling() override;

    void checkBoxToggled(int id) override;

  private:
    void enableWiping();

    Parameters* settings;
};

} // namespace quillmarsh
