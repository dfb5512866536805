#include "app/WindowDecorations.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace quillmarsh {

void setWindowDecorated(wxTopLevelWindow& window, bool decorated) {
#ifdef __WXGTK__
    if (GtkWidget* widget = window.GetHandle(); widget != nullptr && GTK_IS_WINDOW(widget)) {
        gtk_window_set_decorated(GTK_WINDOW(widget), decorated ? TRUE : FALSE);
    }
#else
    (void)window;
    (void)decorated;
#endif
}

} // namespace quillmarsh
