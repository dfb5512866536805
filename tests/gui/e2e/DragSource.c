/* A small GTK program the end-to-end tests use as "another application": its window is a drag source
 * that offers the files named on its command line through the XDND protocol (as a file manager does),
 * and it can own the primary selection with a given text (as a terminal or editor does after the user
 * selects some text). It runs until it is killed.
 *
 *   quillmarsh_drag_source [--title TITLE] [--at X,Y] [--primary TEXT] [FILE...]
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static gchar** uris = NULL;
static const char* primaryText = NULL;

// Every request for the primary selection is reported, so a test knows when a paste has fetched it.
static void onPrimaryGet(GtkClipboard* clipboard, GtkSelectionData* data, guint info, gpointer user) {
    (void)clipboard;
    (void)info;
    (void)user;
    gtk_selection_data_set_text(data, primaryText, -1);
    fprintf(stderr, "drag source: primary requested\n");
}

static void onDragDataGet(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data, guint info,
                          guint time, gpointer user) {
    (void)widget;
    (void)context;
    (void)info;
    (void)time;
    (void)user;
    gtk_selection_data_set_uris(data, uris);
    fprintf(stderr, "drag source: files requested\n");
}

// The drop target answers the source's moves with the action it would take: once it has accepted the
// drop, releasing the button drops the files.
static void onActionChanged(GdkDragContext* context, GdkDragAction action, gpointer user) {
    (void)context;
    (void)user;
    if (action != 0) {
        fprintf(stderr, "drag source: drop accepted\n");
    }
}

static void onDragBegin(GtkWidget* widget, GdkDragContext* context, gpointer user) {
    (void)widget;
    (void)user;
    g_signal_connect(context, "action-changed", G_CALLBACK(onActionChanged), NULL);
}

static void onDragEnd(GtkWidget* widget, GdkDragContext* context, gpointer user) {
    (void)widget;
    (void)context;
    (void)user;
    fprintf(stderr, "drag source: drag ended\n");
}

static gchar** fileUris(int count, char** files) {
    gchar** list = g_new0(gchar*, (gsize)count + 1);
    for (int i = 0; i < count; ++i) {
        gchar* absolute = g_canonicalize_filename(files[i], NULL);
        list[i] = g_filename_to_uri(absolute, NULL, NULL);
        g_free(absolute);
    }
    return list;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const char* title = "Quillmarsh drag source";
    int x = 1200;
    int y = 800;
    int first = 1;
    while (first + 1 < argc && strncmp(argv[first], "--", 2) == 0) {
        if (strcmp(argv[first], "--title") == 0) {
            title = argv[first + 1];
        } else if (strcmp(argv[first], "--at") == 0) {
            if (sscanf(argv[first + 1], "%d,%d", &x, &y) != 2) {
                fprintf(stderr, "--at takes X,Y\n");
                return 2;
            }
        } else if (strcmp(argv[first], "--primary") == 0) {
            primaryText = argv[first + 1];
        } else {
            fprintf(stderr, "unknown option %s\n", argv[first]);
            return 2;
        }
        first += 2;
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 150);
    gtk_window_move(GTK_WINDOW(window), x, y);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    // The event box fills the window, so a press anywhere in it can start the drag.
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(area), gtk_label_new(argc > first ? "drag me" : "selection"));
    gtk_container_add(GTK_CONTAINER(window), area);
    if (argc > first) {
        uris = fileUris(argc - first, argv + first);
        gtk_drag_source_set(area, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
        gtk_drag_source_add_uri_targets(area);
        g_signal_connect(area, "drag-data-get", G_CALLBACK(onDragDataGet), NULL);
        g_signal_connect(area, "drag-begin", G_CALLBACK(onDragBegin), NULL);
        g_signal_connect(area, "drag-end", G_CALLBACK(onDragEnd), NULL);
    }
    if (primaryText != NULL) {
        GtkTargetList* list = gtk_target_list_new(NULL, 0);
        gtk_target_list_add_text_targets(list, 0);
        int count = 0;
        GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
        gtk_clipboard_set_with_data(gtk_clipboard_get(GDK_SELECTION_PRIMARY), targets, (guint)count,
                                    onPrimaryGet, NULL, NULL);
        gtk_target_table_free(targets, count);
        gtk_target_list_unref(list);
    }
    gtk_widget_show_all(window);
    gtk_main();
    g_strfreev(uris);
    return 0;
}
