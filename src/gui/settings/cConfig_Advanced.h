#pragma once

#include "settings/MyConfig_Advanced.h"
#include "settings/Parameters.h"

namespace quillmarsh {

// The "Advanced" page on the dialog's settings copy. Block partitioning can be chosen only with
// multithreading, and its sizes only with block partitioning. The temporary folder is typed, picked,
// set to the system's folder ("STD") or emptied ("REL"); the free space of its disk is shown. When the
// page is destroyed its values are stored and checked: an unusable temporary folder and partition
// sizes outside their rules are corrected, with a warning.
class cConfig_Advanced : public MyConfig_Advanced {
  public:
    cConfig_Advanced(wxWindow* parent, Parameters* settings);
    ~cConfig_Advanced() override;

    void checkBoxToggled(int id) override;
    void buttonPressed(int id) override;

  private:
    void enableSizes(bool enable);
    void showFreeSpace();
    void pickFolder();

    Parameters* settings;
};

} // namespace quillmarsh
