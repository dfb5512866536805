#include "meter/GaugeWithText.h"

#include "app/Fonts.h"
#include "app/WindowIds.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/renderer.h>

namespace quillmarsh {

GaugeWithText::GaugeWithText(wxWindow* parent)
    : wxWindow(parent, ids::kMeter, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "panel") {
    SetInitialSize(wxSize(wxDefaultCoord, GetTextExtent("M").GetHeight() + FromDIP(6)));
    const wxBackgroundStyle style = GetBackgroundStyle();
    if (style != wxBG_STYLE_PAINT && style != wxBG_STYLE_TRANSPARENT) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
    }
    Bind(wxEVT_PAINT, &GaugeWithText::onPaint, this);
}

void GaugeWithText::setValue(int newValue) {
    currentValue = newValue;
    Refresh(true);
}

void GaugeWithText::setText(const wxString& newText) {
    label = newText;
    Refresh(true);
}

void GaugeWithText::setGreyed(bool newGreyed) {
    isGreyed = newGreyed;
    Refresh(true);
}

void GaugeWithText::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxRect area = GetClientRect();
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(fontOrFallback(7, wxFONTFAMILY_DEFAULT, wxFONTWEIGHT_NORMAL, "Segoe UI"));
    dc.SetTextForeground(isGreyed ? wxColour(192, 192, 192) : *wxBLACK);
    wxRendererNative::Get().DrawGauge(this, dc, area, currentValue, fullScale);
    const wxString shown = wxControl::Ellipsize(label, dc, wxELLIPSIZE_END, area.GetWidth());
    dc.DrawLabel(shown, area, wxALIGN_CENTER);
}

} // namespace quillmarsh
