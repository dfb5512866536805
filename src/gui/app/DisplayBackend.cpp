#include "app/DisplayBackend.h"

#include <cstdlib>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#endif

namespace quillmarsh {

namespace {

bool named(const char* value) {
    return value != nullptr && *value != '\0';
}

} // namespace

std::optional<std::string> preferredBackends(const char* gdkBackend, const char* display) {
    if (named(gdkBackend) || !named(display)) {
        return std::nullopt;
    }
    return "x11,*";
}

void choosePreferredBackend() {
#ifdef __WXGTK__
    if (const auto backends = preferredBackends(std::getenv("GDK_BACKEND"), std::getenv("DISPLAY"))) {
        gdk_set_allowed_backends(backends->c_str());
    }
#endif
}

bool onWayland() {
#if defined(__WXGTK__) && defined(GDK_WINDOWING_WAYLAND)
    GdkDisplay* display = gdk_display_get_default();
    return display != nullptr && GDK_IS_WAYLAND_DISPLAY(display);
#else
    return false;
#endif
}

} // namespace quillmarsh
