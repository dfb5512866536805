#pragma once

#include <wx/font.h>

namespace quillmarsh {

// A font of the named face when the system has it, otherwise of the given family, so that faces
// chosen for other platforms ("Segoe UI", "Tahoma") fall back to the platform's own sans-serif font.
wxFont fontOrFallback(int points, wxFontFamily family, wxFontWeight weight, const wxString& face);

} // namespace quillmarsh
