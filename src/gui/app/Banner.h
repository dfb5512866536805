#pragma once

#include <wx/image.h>

namespace quillmarsh {

// The banner picture with the edition's words drawn on it, in the banner's own pixels.
wxImage drawBanner();

} // namespace quillmarsh
