#pragma once

#include "app/WindowIds.h"
#include "settings/MyConfigPage.h"

namespace quillmarsh {

// Layout of the "Searching" page: recursion, case sensitivity and the include and exclude patterns.
class MyConfig_Searching : public MyConfigPage {
  public:
    explicit MyConfig_Searching(wxWindow* parent, wxWindowID id = ids::options::kSearchingPage);

  protected:
    wxCheckBox* recursive;
    wxCheckBox* caseSensitive;
    wxStaticText* includeLabel;
    wxTextCtrl* include;
    wxStaticText* excludeLabel;
    wxTextCtrl* exclude;
    wxHyperlinkCtrl* examplesLink;
};

} // namespace quillmarsh
