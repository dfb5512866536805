#pragma once

#include <wx/string.h>

class wxWindow;

namespace quillmarsh {

// Tells the user that a setting was corrected: a "WARNING" box with an exclamation icon and OK.
void showSettingWarning(wxWindow* parent, const wxString& text);

} // namespace quillmarsh
