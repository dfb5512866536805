#pragma once

#include "settings/MyConfig_Compression.h"
#include "settings/Parameters.h"

namespace quillmarsh {

// The "Compression" page on the dialog's settings copy. Every other control of the page follows the
// "Apply compression before encrypting" checkbox; all values are stored whether enabled or not.
class cConfig_Compression : public MyConfig_Compression {
  public:
    cConfig_Compression(wxWindow* parent, Parameters* settings);
    ~cConfig_Compression() override;

    void checkBoxToggled(int id) override;

  private:
    void enableCompression();

    Parameters* settings;
};

} // namespace quillmarsh
