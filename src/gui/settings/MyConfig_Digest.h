#pragma once

#include "app/WindowIds.h"
#include "settings/MyConfigPage.h"

namespace quillmarsh {

// Layout of the "Digest" page: the digest function of the Digest mode and its sizes.
class MyConfig_Digest : public MyConfigPage {
  public:
    explicit MyConfig_Digest(wxWindow* parent, wxWindowID id = ids::options::kDigestPage);

  protected:
    wxChoice* digest;
    wxTextCtrl* digestBits;
    wxTextCtrl* blockBits;
    wxStaticText* logsNote;
};

} // namespace quillmarsh
