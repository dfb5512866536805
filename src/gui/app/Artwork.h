#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

namespace quillmarsh {

// The pictures compiled into the program (PNG data drawn by resources/make_artwork.py).
enum class Artwork {
    Banner,     // 438 x 192
    Icon,       // 500 x 500
    EyeOpen,    // 72 x 61, the password is shown
    EyeCrossed, // 72 x 61, the password is masked
};

// Decodes a picture; needs the PNG image handler (the application registers all handlers at start).
wxImage loadArtwork(Artwork picture);

// The picture scaled to size (physical pixels) with high-quality resampling.
wxBitmap scaledArtwork(Artwork picture, const wxSize& size);
wxBitmap scaledImage(const wxImage& image, const wxSize& size);

} // namespace quillmarsh
