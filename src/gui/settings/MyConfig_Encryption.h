#pragma once

#include "app/WindowIds.h"
#include "settings/MyConfigPage.h"

namespace quillmarsh {

// Layout of the "General" page (titled "Encryption"): cipher, key length, block size, mode, the digest
// kept in encrypted files, and the format of newly encrypted files.
class MyConfig_Encryption : public MyConfigPage {
  public:
    explicit MyConfig_Encryption(wxWindow* parent, wxWindowID id = ids::options::kEncryptionPage);

  protected:
    wxChoice* cipher;
    wxChoice* keyLength;
    wxTextCtrl* blockSize;
    wxChoice* mode;
    wxChoice* fileFormat;
    wxChoice* digest;
    wxStaticText* digestWarning;
};

} // namespace quillmarsh
