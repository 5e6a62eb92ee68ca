// Another application to dictate into, for the program tests: a one-line entry, a multi-line text
// view and a button. It takes the keyboard focus itself (there is no window manager under Xvfb).
// On stdout: "ready <window id>" once shown; "key <keysym name>" for every key pressed in it;
// "changed <field> <microseconds> <text>" at every change (CLOCK_MONOTONIC, line feeds written as
// \n); and "entry: <text>" and "view: <text>" when it ends on SIGTERM or SIGINT.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

GtkWidget* entry = nullptr;
GtkTextBuffer* view_buffer = nullptr;

std::string one_line(char const* text)
{
    std::string line;
    for (char const* c = text; *c; ++c)
        line += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return line;
}

std::string view_text()
{
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(view_buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(view_buffer, &start, &end, FALSE);
    std::string copy = one_line(text);
    g_free(text);
    return copy;
}

void print_change(char const* field, std::string const& text)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("changed %s %lld %s\n", field, static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000,
                text.c_str());
    std::fflush(stdout);
}

gboolean end_and_print(gpointer)
{
    std::printf("entry: %s\nview: %s\n", one_line(gtk_entry_get_text(GTK_ENTRY(entry))).c_str(), view_text().c_str());
    std::fflush(stdout);
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

gboolean take_focus(GtkWidget* window, GdkEvent*, gpointer)
{
    gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
    gtk_widget_grab_focus(entry);
    std::printf("ready %lu\n", static_cast<unsigned long>(GDK_WINDOW_XID(gtk_widget_get_window(window))));
    std::fflush(stdout);
    return FALSE;
}

}  // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Test editor");
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 320);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    entry = gtk_entry_new();
    GtkWidget* view = gtk_text_view_new();
    view_buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), gtk_button_new_with_label("Done"), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);

    g_signal_connect(entry, "changed", G_CALLBACK(+[](GtkEditable* field, gpointer) {
                         print_change("entry", one_line(gtk_entry_get_text(GTK_ENTRY(field))));
                     }),
                     nullptr);
    g_signal_connect(view_buffer, "changed",
                     G_CALLBACK(+[](GtkTextBuffer*, gpointer) { print_change("view", view_text()); }), nullptr);
    g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer) {
                         std::printf("key %s\n", gdk_keyval_name(key->keyval));
                         std::fflush(stdout);
                         return FALSE;
                     }),
                     nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(take_focus), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_unix_signal_add(SIGTERM, end_and_print, nullptr);
    g_unix_signal_add(SIGINT, end_and_print, nullptr);

    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
