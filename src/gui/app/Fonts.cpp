#include "app/Fonts.h"

#include <wx/fontenum.h>

namespace quillmarsh {

wxFont fontOrFallback(int points, wxFontFamily family, wxFontWeight weight, const wxString& face) {
    const wxString chosen = wxFontEnumerator::IsValidFacename(face) ? face : wxString();
    return wxFont(
        wxFontInfo(points).Family(family).Style(wxFONTSTYLE_NORMAL).Weight(weight).FaceName(chosen));
}

} // namespace quillmarsh
