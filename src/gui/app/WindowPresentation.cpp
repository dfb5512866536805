#include "app/WindowPresentation.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace quillmarsh {

void presentWindow(wxTopLevelWindow& window, const std::string& activationToken) {
    if (window.IsIconized()) {
        window.Iconize(false);
    }
    window.Show();
#ifdef __WXGTK__
    GtkWidget* widget = window.GetHandle();
    if (widget != nullptr && GTK_IS_WINDOW(widget)) {
        if (!activationToken.empty()) {
            gtk_window_set_startup_id(GTK_WINDOW(widget), activationToken.c_str());
        }
        gtk_window_present_with_time(GTK_WINDOW(widget), gtk_get_current_event_time());
        return;
    }
#else
    (void)activationToken;
#endif
    window.Raise();
}

bool beginCompositorMove(wxTopLevelWindow& window, int button, int screenX, int screenY) {
#ifdef __WXGTK__
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr || !GTK_IS_WINDOW(widget) || gtk_widget_get_window(widget) == nullptr) {
        return false;
    }
    gtk_window_begin_move_drag(GTK_WINDOW(widget), button, screenX, screenY, gtk_get_current_event_time());
    return true;
#else
    (void)window;
    (void)button;
    (void)screenX;
    (void)screenY;
    return false;
#endif
}

} // namespace quillmarsh
