#include "settings/cConfig_Searching.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

namespace quillmarsh {

cConfig_Searching::cConfig_Searching(wxWindow* parent, Parameters* edited)
    : MyConfig_Searching(parent), settings(edited) {
    recursive->SetValue(settings->recursiveSubdirectory);
    caseSensitive->SetValue(settings->caseSensitiveSearchMode);
    include->ChangeValue(settings->includeSearchPattern);
    exclude->ChangeValue(settings->excludeSearchPattern);
}

cConfig_Searching::~cConfig_Searching() {
    settings->recursiveSubdirectory = recursive->GetValue();
    settings->caseSensitiveSearchMode = caseSensitive->GetValue();
    settings->includeSearchPattern = include->GetValue().ToStdWstring();
    settings->excludeSearchPattern = exclude->GetValue().ToStdWstring();
}

} // namespace quillmarsh
