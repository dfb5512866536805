#pragma once

#include <optional>

namespace quillmarsh {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Everything the snap at the end of a window drag looks at, in physical pixels.
struct SnapInput {
    ScreenPoint windowPosition; // where the drag left the window
    int windowWidth = 0;
    int windowHeight = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    ScreenPoint dropPosition; // mouse position minus the offset at which the window was grabbed
    int frame = 0;            // the invisible part of the frame that may hang over a screen edge
    int threshold = 0;        // how close to an edge counts as "at" it
};

// How far a zoomed-in window's frame reaches beyond what the user sees of it, in DIPs. Windows draws an
// invisible resize border of 7 DIPs around a dialog, which may hang over the screen's edge; a Linux
// window manager's frame has no invisible part, so there the visible edge snaps to the screen's edge.
#ifdef _WIN32
inline constexpr int kInvisibleFrameDip = 7;
#else
inline constexpr int kInvisibleFrameDip = 0;
#endif

// Where the window goes when the drag ends near a screen edge, or nothing when it is near none.
// The four edges are tested left, top, right, bottom; a later match overrides an earlier one on the
// same axis, and the other axis keeps the drop position.
std::optional<ScreenPoint> snapWindowPosition(const SnapInput& input);

} // namespace quillmarsh
