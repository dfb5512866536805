#include "app/WindowSnap.h"

#include <cstdlib>

namespace quillmarsh {

std::optional<ScreenPoint> snapWindowPosition(const SnapInput& in) {
    const int px = in.windowPosition.x;
    const int py = in.windowPosition.y;
    const int b = in.frame;
    ScreenPoint target = in.dropPosition;
    bool matched = false;
    if (std::abs(px + b) < in.threshold) {
        target.x = -b;
        matched = true;
    }
    if (std::abs(py) < in.threshold) {
        target.y = 0;
        matched = true;
    }
    if (std::abs(in.screenWidth - (px + in.windowWidth - b)) < in.threshold) {
        target.x = in.screenWidth - in.windowWidth + b;
        matched = true;
    }
    if (std::abs(in.screenHeight - (py + in.windowHeight - b)) < in.threshold) {
        target.y = in.screenHeight - in.windowHeight + b;
        matched = true;
    }
    if (!matched) {
        return std::nullopt;
    }
    return target;
}

} // namespace quillmarsh
