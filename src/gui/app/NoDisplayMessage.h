#pragma once

#include <string>

namespace quillmarsh {

// What the window program prints when the toolkit finds no display to open, given the values of the
// DISPLAY and WAYLAND_DISPLAY environment variables (null when unset): that there is no display, which
// one could not be opened, and what to do instead.
std::string noDisplayMessage(const char* display, const char* waylandDisplay);

} // namespace quillmarsh
