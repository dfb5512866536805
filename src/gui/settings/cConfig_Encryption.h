#pragma once

#include "settings/MyConfig_Encryption.h"
#include "settings/Parameters.h"

class wxCommandEvent;

namespace quillmarsh {

// The "General" page on the dialog's settings copy. Any choice change refreshes the block size. When
// the page is left with a mode other than "cbc", block partitioning is switched off in the copy, as
// it works with cbc only.
class cConfig_Encryption : public MyConfig_Encryption {
  public:
    cConfig_Encryption(wxWindow* parent, Parameters* settings);
    ~cConfig_Encryption() override;

  private:
    void onChoice(wxCommandEvent& event);
    void showBlockSize();

    Parameters* settings;
};

} // namespace quillmarsh
