#pragma once

#include "app/WindowIds.h"
#include "settings/MyConfigPage.h"

class wxButton;

namespace quillmarsh {

// Layout of the "Advanced" page: compatibility with the lighter edition, multithreading, block
// partitioning with its sizes, and the temporary folder.
class MyConfig_Advanced : public MyConfigPage {
  public:
    explicit MyConfig_Advanced(wxWindow* parent, wxWindowID id = ids::options::kAdvancedPage);

  protected:
    wxCheckBox* compatibility;
    wxCheckBox* multithreading;
    wxCheckBox* partitioning;
    wxStaticText* blockSizeLabel;
    wxTextCtrl* blockSize;
    wxStaticText* thresholdLabel;
    wxTextCtrl* threshold;
    wxStaticText* freeMemory;
    wxStaticText* tempFolderLabel;
    wxButton* systemTempFolder;
    wxButton* relativeTempFolder;
    wxTextCtrl* tempFolder;
    wxButton* pickTempFolder;
    wxTextCtrl* freeSpace;
};

} // namespace quillmarsh
