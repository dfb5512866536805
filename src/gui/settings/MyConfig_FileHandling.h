#pragma once

#include "app/WindowIds.h"
#include "settings/MyConfigPage.h"

class wxSpinCtrl;

namespace quillmarsh {

// Layout of the "File handling" page: wiping, name mangling and extension, the original file, the
// read-only attribute and the last-write time.
class MyConfig_FileHandling : public MyConfigPage {
  public:
    explicit MyConfig_FileHandling(wxWindow* parent, wxWindowID id = ids::options::kFileHandlingPage);

  protected:
    wxCheckBox* wipeTemporaries;
    wxStaticText* wipePassesLabel;
    wxSpinCtrl* wipePasses;
    wxCheckBox* filenameMangling;
    wxCheckBox* filenameExtension;
    wxCheckBox* keepOriginal;
    wxCheckBox* forceNormalAttributes;
    wxCheckBox* restoreLastWrite;
};

} // namespace quillmarsh
