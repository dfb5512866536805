#pragma once

#include "app/WindowIds.h"
#include "settings/MyConfigPage.h"

namespace quillmarsh {

// Layout of the "General" page (titled "Encryption"): cipher, key length, block size, mode and the
// digest kept in encrypted files.
class MyConfig_Encryption : public MyConfigPage {
  public:
    explicit MyConfig_Encryption(wxWindow* parent, wxWindowID id = ids::options::kEncryptionPage);

  protected:
    wxChoice* cipher;
    wxChoice* keyLength;
    wxTextCtrl* blockSize;
    wxChoice* mode;
    wxChoice* digest;
    wxStaticText* digestWarning;
};

} // namespace quillmarsh
