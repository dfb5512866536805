#include "app/Banner.h"

#include "app/Artwork.h"
#include "app/Fonts.h"

#include <wx/dcmemory.h>
#include <wx/intl.h>

namespace quillmarsh {

wxImage drawBanner() {
    wxImage picture = loadArtwork(Artwork::Banner);
    if (picture.HasAlpha()) {
        picture.ClearAlpha(); // the banner is opaque; text on an opaque bitmap needs no alpha care
    }
    wxBitmap canvas(picture);
    {
        wxMemoryDC dc(canvas);
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetFont(fontOrFallback(32, wxFONTFAMILY_SWISS, wxFONTWEIGHT_BOLD, "Tahoma"));
        dc.DrawText(_("PRO"), 250, 50);
        dc.SetFont(fontOrFallback(22, wxFONTFAMILY_SWISS, wxFONTWEIGHT_NORMAL, "Tahoma"));
        dc.DrawText(_("VERSION"), 280, 100);
    }
    return canvas.ConvertToImage();
}

} // namespace quillmarsh
