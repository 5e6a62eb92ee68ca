// What the engine itself costs the program, without any page of ours: <count> windows, each with a
// web view on an empty page, all in one web process (related views) and with the program's web
// view settings. Prints "ready" once every page has loaded and drawn, then idles until killed;
// web_view_cost.sh measures the processes meanwhile. Given a page, the views show it instead and the
// windows are titled "tovi-web-view-cost" (startup_trace.sh times its first paint).
// Usage: tovi-web-view-cost <count> [<page html>]

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

int loading = 0;

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer)
{
    if (event == WEBKIT_LOAD_FINISHED && --loading == 0) {
        std::printf("ready\n");
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int const count = argc >= 2 && argc <= 3 ? std::atoi(argv[1]) : 0;
    if (count < 1) {
        std::fprintf(stderr, "usage: %s <count of web views> [<page html>]\n", argv[0]);
        return 2;
    }
    setenv("JavaScriptCoreUseJIT", "0", 0);  // as the program's main() does
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    // As the program's host makes them (framework/gtk/gtk_host.cpp).
    auto* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval(pressure, 300);
    auto* data_manager = webkit_website_data_manager_new_ephemeral();
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                                    "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);

    WebKitWebView* first = nullptr;
    loading = count;
    for (int i = 0; i < count; ++i) {
        auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
        gtk_window_set_title(GTK_WINDOW(window), "tovi-web-view-cost");
        auto* view = WEBKIT_WEB_VIEW(first ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, nullptr)
                                           : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
        first = first ? first : view;
        auto* settings = webkit_web_view_get_settings(view);
        webkit_settings_set_enable_webgl(settings, FALSE);
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
        webkit_web_view_load_html(view, argc == 3 ? argv[2] : "<!doctype html><html><body></body></html>",
                                  "about:blank");
    }
    gtk_main();
    return 0;
}
