#include "app/VisibleScrollBars.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace quillmarsh {

void keepScrollBarsVisible(wxWindow& scrolledControl) {
#ifdef __WXGTK__
    if (GtkWidget* widget = scrolledControl.GetHandle();
        widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
    }
#else
    (void)scrolledControl;
#endif
}

} // namespace quillmarsh
