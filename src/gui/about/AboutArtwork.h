#pragma once

#include "about/UpdateState.h"

#include <wx/image.h>

namespace quillmarsh {

// The About box's head picture with the product's name written on it, in the picture's own pixels
// (900 x 168, shown at half that size).
wxImage drawAboutLogo();

// The picture for a state of the update check (48 x 48).
wxImage loadStatusPicture(UpdateState state);

} // namespace quillmarsh
