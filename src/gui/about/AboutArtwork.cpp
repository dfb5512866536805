#include "about/AboutArtwork.h"

#include "app/Fonts.h"
#include "embedded/AboutLogoPng.h"
#include "embedded/StatusCheckingPng.h"
#include "embedded/StatusCurrentPng.h"
#include "embedded/StatusFailedPng.h"
#include "embedded/StatusNewerPng.h"

#include <span>
#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/mstream.h>

namespace quillmarsh {

namespace {

wxImage decodePng(std::span<const unsigned char> data) {
    wxMemoryInputStream stream(data.data(), data.size());
    return wxImage(stream, wxBITMAP_TYPE_PNG);
}

} // namespace

wxImage drawAboutLogo() {
    wxImage picture = decodePng(embedded::kAboutLogoPng);
    if (picture.HasAlpha()) {
        picture.ClearAlpha(); // opaque artwork; text on an opaque bitmap needs no alpha care
    }
    wxBitmap canvas(picture);
    {
        wxMemoryDC dc(canvas);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(wxColour(20, 24, 30));
        dc.SetFont(fontOrFallback(40, wxFONTFAMILY_SWISS, wxFONTWEIGHT_BOLD, "Tahoma"));
        dc.DrawText("Quillmarsh", 310, 18);
        dc.SetTextForeground(wxColour(90, 100, 112));
        dc.SetFont(fontOrFallback(17, wxFONTFAMILY_SWISS, wxFONTWEIGHT_NORMAL, "Tahoma"));
        dc.DrawText(_("Professional file encryption"), 312, 124);
    }
    return canvas.ConvertToImage();
}

wxImage loadStatusPicture(UpdateState state) {
    switch (state) {
    case UpdateState::Checking:
        return decodePng(embedded::kStatusCheckingPng);
    case UpdateState::Failed:
        return decodePng(embedded::kStatusFailedPng);
    case UpdateState::NewerAvailable:
        return decodePng(embedded::kStatusNewerPng);
    case UpdateState::UpToDate:
        return decodePng(embedded::kStatusCurrentPng);
    }
    return {};
}

} // namespace quillmarsh
