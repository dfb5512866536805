#pragma once

#include "app/WindowIds.h"
#include "settings/MyConfigPage.h"

namespace quillmarsh {

// Layout of the "Compression" page: compression before encryption, its algorithm and level, and the
// names of the files to encrypt without compression.
class MyConfig_Compression : public MyConfigPage {
  public:
    explicit MyConfig_Compression(wxWindow* parent, wxWindowID id = ids::options::kCompressionPage);

  protected:
    wxCheckBox* compress;
    wxStaticText* algorithmLabel;
    wxChoice* algorithm;
    wxStaticText* levelLabel;
    wxChoice* level;
    wxCheckBox* caseSensitive;
    wxStaticText* uncompressedLabel;
    wxTextCtrl* uncompressed;
    wxHyperlinkCtrl* examplesLink;
};

} // namespace quillmarsh
