#pragma once

#include <optional>
#include <string>

namespace quillmarsh {

// The toolkit backends the window asks GDK for, given the environment: where an X display is offered
// (DISPLAY set, as GNOME and KDE set it beside WAYLAND_DISPLAY through Xwayland), the X11 backend first
// and any other after it, so that the window's position, stay-on-top, moving and snapping work; nothing
// when the user named backends in GDK_BACKEND, or no X display is offered (GDK's own choice stands).
std::optional<std::string> preferredBackends(const char* gdkBackend, const char* display);

// Hands preferredBackends of this process's environment to GDK. Must run before the toolkit starts; the
// environment is left as it is, so programs the window starts choose for themselves.
void choosePreferredBackend();

// After the toolkit has started: whether the window is a client of a Wayland compositor, where a
// program can neither know nor choose its window's position, nor keep it above others.
bool onWayland();

} // namespace quillmarsh
