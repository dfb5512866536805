#include "app/WindowDecorations.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace quillmarsh {

WindowHints windowHintsForStyle(long style) {
    WindowHints hints;
    hints.functions = WindowHints::kMoveFunction;
    if ((style & wxCLOSE_BOX) != 0) {
        hints.functions |= WindowHints::kCloseFunction;
    }
    if ((style & wxMINIMIZE_BOX) != 0) {
        hints.functions |= WindowHints::kMinimizeFunction;
    }
    if ((style & wxMAXIMIZE_BOX) != 0) {
        hints.functions |= WindowHints::kMaximizeFunction;
    }
    if ((style & (wxSIMPLE_BORDER | wxBORDER_NONE)) != 0) {
        return hints;
    }
    hints.decorations = WindowHints::kBorderDecor;
    if ((style & wxCAPTION) != 0) {
        hints.decorations |= WindowHints::kTitleDecor;
    }
    if ((style & wxSYSTEM_MENU) != 0) {
        hints.decorations |= WindowHints::kMenuDecor;
    }
    if ((style & wxMINIMIZE_BOX) != 0) {
        hints.decorations |= WindowHints::kMinimizeDecor;
    }
    if ((style & wxMAXIMIZE_BOX) != 0) {
        hints.decorations |= WindowHints::kMaximizeDecor;
    }
    if ((style & wxRESIZE_BORDER) != 0) {
        hints.functions |= WindowHints::kResizeFunction;
        hints.decorations |= WindowHints::kResizeDecor;
    }
    return hints;
}

#ifdef __WXGTK__
static_assert(WindowHints::kBorderDecor == GDK_DECOR_BORDER &&
              WindowHints::kResizeDecor == GDK_DECOR_RESIZEH && WindowHints::kTitleDecor == GDK_DECOR_TITLE &&
              WindowHints::kMenuDecor == GDK_DECOR_MENU &&
              WindowHints::kMinimizeDecor == GDK_DECOR_MINIMIZE &&
              WindowHints::kMaximizeDecor == GDK_DECOR_MAXIMIZE);
static_assert(WindowHints::kResizeFunction == GDK_FUNC_RESIZE &&
              WindowHints::kMoveFunction == GDK_FUNC_MOVE &&
              WindowHints::kMinimizeFunction == GDK_FUNC_MINIMIZE &&
              WindowHints::kMaximizeFunction == GDK_FUNC_MAXIMIZE &&
              WindowHints::kCloseFunction == GDK_FUNC_CLOSE);
#endif

void setWindowDecorated(wxTopLevelWindow& window, bool decorated) {
#ifdef __WXGTK__
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr || !GTK_IS_WINDOW(widget)) {
        return;
    }
    gtk_window_set_decorated(GTK_WINDOW(widget), decorated ? TRUE : FALSE);
    // Before the window exists on the screen, wxWidgets applies its own hints when it is realized;
    // cMain sets them again once it has been shown.
    if (GdkWindow* native = gtk_widget_get_window(widget); native != nullptr) {
        const WindowHints hints = windowHintsForStyle(window.GetWindowStyleFlag());
        gdk_window_set_decorations(native, static_cast<GdkWMDecoration>(decorated ? hints.decorations : 0));
        gdk_window_set_functions(native, static_cast<GdkWMFunction>(hints.functions));
    }
#else
    (void)window;
    (void)decorated;
#endif
}

void resizeClientAfterDecorationChange(wxTopLevelWindow& window, const wxSize& clientSize,
                                       std::function<void()> then) {
#ifdef __WXGTK__
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr || window.m_wxwindow == nullptr) {
        return;
    }
    // wxWidgets' measure of the title bar and shadow is stale until GTK allocates the window again.
    window.m_decorSize = wxTopLevelWindow::DecorSize();
    window.SetMinSize(wxDefaultSize);
    gtk_widget_set_size_request(widget, -1, -1);
    // Called on the window, so that nothing is left to run should it be destroyed meanwhile.
    window.CallAfter([&window, clientSize, then = std::move(then)] {
        window.m_decorSize = wxTopLevelWindow::DecorSize();
        gtk_widget_set_size_request(window.m_wxwindow, clientSize.GetWidth(), clientSize.GetHeight());
        if (then) {
            then();
        }
    });
#else
    window.SetClientSize(clientSize);
    if (then) {
        then();
    }
#endif
}

} // namespace quillmarsh
