#pragma once

#include "settings/MyConfig_Digest.h"
#include "settings/Parameters.h"

class wxCommandEvent;

namespace quillmarsh {

// The "Digest" page on the dialog's settings copy; the two sizes follow the chosen digest.
class cConfig_Digest : public MyConfig_Digest {
  public:
    cConfig_Digest(wxWindow* parent, Parameters* settings);
    ~cConfig_Digest() override;

  private:
    void onChoice(wxCommandEvent& event);
    void showSizes();

    Parameters* settings;
};

} // namespace quillmarsh
