// The main window's two sizes, its transparency and stay-on-top style, and moving it with the mouse.
#include "app/Artwork.h"
#include "app/Banner.h"
#include "app/Transparency.h"
#include "app/WindowDecorations.h"
#include "app/WindowPresentation.h"
#include "app/WindowSnap.h"
#include "app/cMain.h"

#include <algorithm>
#include <cstdlib>
#include <wx/display.h>
#include <wx/generic/statbmpg.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace quillmarsh {

// True always zooms in, while false toggles: out from the full window, in from the icon square.
// Stay-on-top is reapplied from the settings afterwards, because both zooms rewrite the style
// flags.
void cMain::setZoom(bool forceZoomIn) {
    if (forceZoomIn || !parameters.showNormal) {
        zoomIn();
    } else {
        zoomOut();
    }
    applyStayOnTop();
}

void cMain::zoomIn() {
    picture->SetBitmap(scaledImage(drawBanner(), FromDIP(wxSize(136, 60))));
    picture->SetMinSize(pictureMinSize);
    // Only the stay-on-top bit survives from the old style; the rest becomes the normal dialog
    // style.
    SetWindowStyleFlag((GetWindowStyleFlag() & wxSTAY_ON_TOP) | wxDEFAULT_DIALOG_STYLE);
    setWindowDecorated(*this, true);
    // With positionKnown set, the window takes its laid-out size at once; otherwise the resize
    // waits for the decoration change.
    if (positionKnown) {
        SetMinSize(laidOutSize);
        SetClientSize(laidOutSize);
        SetSize(laidOutSize);
        Layout();
    } else {
        // The controls come back once the window has its size again, so GTK never fits them into the
        // icon square.
        resizeClientAfterDecorationChange(*this, laidOutClientSize,
                                          [this] { showControlsBelowPicture(true); });
    }
    applyTransparency(parameters.transparencyZoomedIn);
    parameters.showNormal = true;
}

void cMain::zoomOut() {
    const wxSize square = FromDIP(wxSize(48, 48));
    picture->SetBitmap(scaledArtwork(Artwork::Icon, square));
    picture->SetMinSize(square);
    // Borderless, keeping only the stay-on-top bit.
    SetWindowStyleFlag((GetWindowStyleFlag() & wxSTAY_ON_TOP) | wxBORDER_NONE);
    if (positionKnown) {
        setWindowDecorated(*this, false);
        SetMinSize(square);
        SetClientSize(square);
        SetSize(square);
        Layout();
    } else {
        // Without a known position the controls are hidden before the decorations go, then the
        // window shrinks to the square.
        showControlsBelowPicture(false);
        setWindowDecorated(*this, false);
        resizeClientAfterDecorationChange(*this, square);
    }
    applyTransparency(parameters.transparencyZoomedOut);
    parameters.showNormal = false;
}

// Item zero of the top sizer, the picture, always stays visible; every later item follows shown.
void cMain::showControlsBelowPicture(bool shown) {
    wxSizer* column = GetSizer();
    for (std::size_t item = 1; item < column->GetItemCount(); ++item) {
        column->Show(item, shown);
    }
}

void cMain::applyTransparency(int level) {
    // The alpha is kept even when it cannot be applied.
    windowAlpha = alphaForLevel(level);
    // Without a compositing window manager the request does nothing; the window stays opaque.
    if (CanSetTransparent()) {
        SetTransparent(static_cast<wxByte>(windowAlpha));
    }
}

void cMain::applyStayOnTop() {
    const long style = GetWindowStyleFlag();
    SetWindowStyleFlag(parameters.alwaysStayOnTop ? style | wxSTAY_ON_TOP : style & ~wxSTAY_ON_TOP);
}

// Positions are converted to screen coordinates because the press may come from a child window. A
// window at (100, 100) pressed at screen (130, 110) keeps an offset of (30, 10), so later motion
// moves it without a jump.
void cMain::_OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    const auto* source = static_cast<wxWindow*>(event.GetEventObject());
    if (!positionKnown) {
        // The compositor moves the window once the mouse moves with the button down, so that a click and
        // a double click stay what they are.
        compositorMoveArmed = true;
        pressPosition = source->ClientToScreen(event.GetPosition());
        return;
    }
    if (dragging) {
        return;
    }
    CaptureMouse();
    dragOffset = source->ClientToScreen(event.GetPosition()) - GetPosition();
    dragging = true;
}

void cMain::_OnMouseMotion(wxMouseEvent& event) {
    event.Skip();
    const auto* source = static_cast<wxWindow*>(event.GetEventObject());
    if (compositorMoveArmed) {
        const wxPoint at = source->ClientToScreen(event.GetPosition());
        // The mouse must travel at least three pixels, or the system drag distance if larger,
        // before the compositor takes over; a release before that disarms it.
        const int threshold = std::max(3, wxSystemSettings::GetMetric(wxSYS_DRAG_X, this));
        if (!event.LeftIsDown()) {
            compositorMoveArmed = false;
        } else if (std::abs(at.x - pressPosition.x) > threshold ||
                   std::abs(at.y - pressPosition.y) > threshold) {
            compositorMoveArmed = false;
            beginCompositorMove(*this, 1, pressPosition.x, pressPosition.y);
        }
        return;
    }
    if (!dragging) {
        return;
    }
    Move(source->ClientToScreen(event.GetPosition()) - dragOffset);
}

void cMain::_OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    compositorMoveArmed = false;
    if (!dragging) {
        return;
    }
    if (HasCapture()) {
        ReleaseMouse();
    }
    dragging = false;

    const auto* source = static_cast<wxWindow*>(event.GetEventObject());
    // The drop point is where the window would stand at the release position. The invisible frame
    // counts only while the window is decorated, and the window moves only when snapWindowPosition
    // returns a position.
    const wxPoint drop = source->ClientToScreen(event.GetPosition()) - dragOffset;
    const wxPoint position = GetPosition();
    const wxSize size = GetSize();
    const wxSize screen = wxDisplay().GetGeometry().GetSize();
    SnapInput input;
    input.windowPosition = {position.x, position.y};
    input.windowWidth = size.GetWidth();
    input.windowHeight = size.GetHeight();
    input.screenWidth = screen.GetWidth();
    input.screenHeight = screen.GetHeight();
    input.dropPosition = {drop.x, drop.y};
    input.frame = parameters.showNormal ? FromDIP(kInvisibleFrameDip) : 0;
    input.threshold = FromDIP(15);
    if (const auto snapped = snapWindowPosition(input)) {
        Move(snapped->x, snapped->y);
    }
}

// Disarming keeps the second press of the double click from starting a compositor move; the new
// size is saved at once.
void cMain::_OnLeftDoubleClick(wxMouseEvent&) {
    compositorMoveArmed = false;
    setZoom(false);
    saveSettingsNow();
}

// The drag ends without snapping when the mouse capture is taken away.
void cMain::_OnMouseCaptureLost(wxMouseCaptureLostEvent&) {
    dragging = false;
}

} // namespace quillmarsh
