#include "app/ModalWindows.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace quillmarsh {

bool modalWindowOpen() {
#ifdef __WXGTK__
    // GTK grabs the input for every modal window and menu, the toolkit's own message boxes included.
    return gtk_grab_get_current() != nullptr;
#else
    return false;
#endif
}

void closeModalWindows() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
        }
    }
#ifdef __WXGTK__
    // Message boxes run GTK's own dialog loop, which ends with a response.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        auto* widget = static_cast<GtkWidget*>(item->data);
        if (GTK_IS_DIALOG(widget) && gtk_window_get_modal(GTK_WINDOW(widget)) &&
            gtk_widget_get_visible(widget)) {
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
        }
    }
    g_list_free(toplevels);
#endif
}

} // namespace quillmarsh
