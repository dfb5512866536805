#include "app/Artwork.h"

#include "embedded/BannerPng.h"
#include "embedded/EyeCrossedPng.h"
#include "embedded/EyeOpenPng.h"
#include "embedded/IconPng.h"

#include <span>
#include <wx/mstream.h>

namespace quillmarsh {

namespace {

std::span<const unsigned char> pngData(Artwork picture) {
    switch (picture) {
    case Artwork::Banner:
        return embedded::kBannerPng;
    case Artwork::Icon:
        return embedded::kIconPng;
    case Artwork::EyeOpen:
        return embedded::kEyeOpenPng;
    case Artwork::EyeCrossed:
        return embedded::kEyeCrossedPng;
    }
    return {};
}

} // namespace

wxImage loadArtwork(Artwork picture) {
    const auto data = pngData(picture);
    wxMemoryInputStream stream(data.data(), data.size());
    return wxImage(stream, wxBITMAP_TYPE_PNG);
}

wxBitmap scaledImage(const wxImage& image, const wxSize& size) {
    return wxBitmap(image.Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH));
}

wxBitmap scaledArtwork(Artwork picture, const wxSize& size) {
    return scaledImage(loadArtwork(picture), size);
}

} // namespace quillmarsh
