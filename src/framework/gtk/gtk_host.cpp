#include "framework/gtk/gtk_host.h"

#include "framework/gtk/bridge_script.h"
#include "framework/gtk/dialogs.h"
#include "framework/gtk/tray.h"
#include "log/debug_log.h"

#include <X11/Xlib.h>
#include <fmt/format.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace tovi::framework::gtk {

namespace {

int to_gtk_units(std::int64_t physical, int scale) { return static_cast<int>(physical / std::max(scale, 1)); }

bool is_app_uri(char const* uri)
{
    return uri && (g_str_has_prefix(uri, "app://localhost/") || g_strcmp0(uri, "app://localhost") == 0);
}

}  // namespace

// Window and PendingReply nest here, not in an anonymous namespace: in a batch this file is an
// included one, and there g++ warns (-Wsubobject-linkage) when a type with linkage holds one that has none.
struct GtkHost::State {
    struct Window {
        State* state = nullptr;
        std::shared_ptr<WindowModel> model;
        GtkWidget* window = nullptr;
        WebKitWebView* view = nullptr;
        // The size (GTK units) that a window the user may not resize holds; none for the others.
        std::optional<std::pair<int, int>> fixed_size;
        // Mapped with an empty shape until its page has drawn (op::Show::held); the source that lets
        // it be seen all the same if the page never says so.
        bool held = false;
        guint held_timeout = 0;
        // The page's address while it waits for its turn to load (see load_page()).
        std::optional<std::string> waiting_page;
    };

    struct PendingReply {
        WebKitScriptMessageReply* reply = nullptr;
        JSCContext* context = nullptr;
    };

    GtkHostOptions options;
    std::thread::id main_thread = std::this_thread::get_id();
    HostEvents* events = nullptr;
    AssetTable assets;
    std::optional<std::string> content_security_policy;
    GdkPixbuf* window_icon = nullptr;  // every window's icon, from the context
    std::optional<std::string> site_url;
    WebKitWebContext* web_context = nullptr;
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows;
    // The pages load one after another, in the order of their windows (see load_page()).
    std::deque<Window*> waiting_pages;
    Window* page_in_turn = nullptr;
    std::map<ReplyId, PendingReply> replies;
    ReplyId next_reply = 1;
    IndicatorTrays trays;
    OpenDialogs dialogs;
    bool quit_before_run = false;

    mutable std::mutex monitors_mutex;
    std::vector<Monitor> monitors;

    // Cursor queries come from any thread; they use a connection of their own, never GTK's.
    mutable std::mutex pointer_mutex;
    Display* pointer_display = nullptr;

    Window* find(std::string_view label)
    {
        auto const found = windows.find(label);
        return found == windows.end() ? nullptr : found->second.get();
    }
};

namespace {

using Window = GtkHost::State::Window;
using PendingReply = GtkHost::State::PendingReply;

void refresh_monitors(GtkHost::State& state)
{
    auto* display = gdk_display_get_default();
    std::vector<Monitor> result;
    auto* primary = gdk_display_get_primary_monitor(display);
    int const count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        auto* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle geometry, work_area;
        gdk_monitor_get_geometry(monitor, &geometry);
        gdk_monitor_get_workarea(monitor, &work_area);
        int const scale = gdk_monitor_get_scale_factor(monitor);
        auto const* model = gdk_monitor_get_model(monitor);
        Monitor entry{
            model ? std::optional<std::string>{model} : std::nullopt,
            {geometry.x * scale, geometry.y * scale},
            {static_cast<std::uint32_t>(geometry.width * scale), static_cast<std::uint32_t>(geometry.height * scale)},
            {work_area.x * scale, work_area.y * scale},
            {static_cast<std::uint32_t>(work_area.width * scale), static_cast<std::uint32_t>(work_area.height * scale)},
            static_cast<double>(scale)};
        if (monitor == primary)
            result.insert(result.begin(), std::move(entry));
        else
            result.push_back(std::move(entry));
    }
    std::lock_guard lock(state.monitors_mutex);
    state.monitors = std::move(result);
}

void send_reply(GtkHost::State& state, ReplyId id, OrderedJson const& envelope)
{
    auto const found = state.replies.find(id);
    if (found == state.replies.end())
        return;
    auto const pending = found->second;
    state.replies.erase(found);
    auto* value = jsc_value_new_string(pending.context, dump_json(envelope).c_str());
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(pending.reply);
    g_object_unref(pending.context);
}

std::string_view label_of(GtkHost::State const& state, WebKitWebView const* view)
{
    for (auto const& [label, window] : state.windows)
        if (window->view == view)
            return label;
    return "?";
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data)
{
    auto& state = *static_cast<GtkHost::State*>(data);
    auto const* uri = webkit_uri_scheme_request_get_uri(request);
    auto const fail = [&](char const* why) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    };
    // One origin only: app://localhost/...
    if (!is_app_uri(uri))
        return fail("unknown host");
    auto const asset = state.assets.resolve(webkit_uri_scheme_request_get_path(request));
    if (!asset)
        return fail("no such asset");

    auto* bytes = g_bytes_new(asset->bytes.data(), asset->bytes.size());
    auto* stream = g_memory_input_stream_new_from_bytes(bytes);
    auto* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->bytes.size()));
    webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
    if (state.content_security_policy) {
        auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Security-Policy", state.content_security_policy->c_str());
        webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
    // What each window's page loads, so that a window that loads more than it shows is seen.
    debug_log(fmt::format("[Assets] {} loaded {} ({} bytes)",
                          label_of(state, webkit_uri_scheme_request_get_web_view(request)),
                          webkit_uri_scheme_request_get_path(request), asset->bytes.size()));
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data)
{
    auto& window = *static_cast<Window*>(data);
    auto& state = *window.state;
    auto const text = std::unique_ptr<char, decltype(&g_free)>(jsc_value_to_string(value), g_free);
    auto message = Json::parse(text ? text.get() : "", nullptr, false);
    auto const id = state.next_reply++;
    state.replies[id] = {webkit_script_message_reply_ref(reply),
                         static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(value)))};
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        send_reply(state, id, OrderedJson{{"ok", false}, {"error", "malformed invoke"}});
        return TRUE;
    }
    // The label is the one of the web view the message came from, whatever the page says; so is
    // the origin, read from the address the web view shows.
    auto const origin = is_app_uri(webkit_web_view_get_uri(window.view)) ? PageOrigin::App : PageOrigin::Foreign;
    if (state.events)
        state.events->page_invoke(window.model->label(), origin, message["cmd"].get<std::string>(),
                                  message.value("args", Json::object()), id);
    return TRUE;
}

// All pages run in one web process, whose one main thread parses, runs and draws them: six pages
// started together make the main window's page (the first) wait for five others. Each page loads
// once the one before it has; a window shown before its turn loads its page at once.
void load_page(Window& window)
{
    std::erase(window.state->waiting_pages, &window);
    if (auto const uri = std::exchange(window.waiting_page, std::nullopt))
        webkit_web_view_load_uri(window.view, uri->c_str());
}

void load_next_page(GtkHost::State& state)
{
    state.page_in_turn = state.waiting_pages.empty() ? nullptr : state.waiting_pages.front();
    if (state.page_in_turn)
        load_page(*state.page_in_turn);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto& window = *static_cast<Window*>(data);
    auto& state = *window.state;
    if (event == WEBKIT_LOAD_STARTED && state.events)
        state.events->page_loading(window.model->label());
    if (event == WEBKIT_LOAD_FINISHED && &window == state.page_in_turn)
        load_next_page(state);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto& window = *static_cast<Window*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || window.state->options.allow_external_navigation)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    auto const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!is_app_uri(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto& window = *static_cast<Window*>(data);
    if (window.state->events)
        window.state->events->close_requested(window.model->label());
    return TRUE;  // the framework decides; it destroys the window through apply()
}

// A web view asked to draw only a part of itself leaves that part blank: the part of a window that
// the X server exposes when a window over it goes away (no compositing manager keeps a copy) would
// stay the window's background until the page changes. An exposure redraws the whole view instead.
GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer data)
{
    auto const* event = static_cast<XEvent const*>(native);
    if (event->type == Expose && event->xexpose.count == 0)
        gtk_widget_queue_draw(GTK_WIDGET(static_cast<Window*>(data)->view));
    return GDK_FILTER_CONTINUE;
}

void on_realize(GtkWidget* widget, gpointer data)
{
    if (auto* realized = gtk_widget_get_window(widget); GDK_IS_X11_WINDOW(realized))
        gdk_window_add_filter(realized, on_x_event, data);
}

void on_unrealize(GtkWidget* widget, gpointer data)
{
    if (auto* realized = gtk_widget_get_window(widget); GDK_IS_X11_WINDOW(realized))
        gdk_window_remove_filter(realized, on_x_event, data);
}

// GTK sizes a window that it is told the user may not resize from its content's request, with a
// floor of 200 x 200 (a card asked at 280 x 80 came out 280 x 200), and ignores the program's own
// size. Such a window stays resizable for GTK and is held at the program's size by size hints of
// equal minimum and maximum, which window managers take for a fixed size all the same.
void hold_size(Window& entry, int width, int height)
{
    entry.fixed_size = {width, height};
    GdkGeometry hints{};
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    auto* window = GTK_WINDOW(entry.window);
    gtk_window_set_geometry_hints(window, nullptr, &hints,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gtk_window_resize(window, width, height);
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data)
{
    auto& window = *static_cast<Window*>(data);
    // A hidden window reports only the program's own moves, which the model already holds.
    if (!gtk_widget_get_mapped(widget))
        return FALSE;
    int const scale = gtk_widget_get_scale_factor(widget);
    int x = event->x, y = event->y;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    window.model->update([&](WindowState& s) {
        s.position = {x * scale, y * scale};
        s.size = {static_cast<std::uint32_t>(event->width * scale), static_cast<std::uint32_t>(event->height * scale)};
    });
    return FALSE;
}

gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer data)
{
    auto& window = *static_cast<Window*>(data);
    // A report that comes after the window was hidden may still say focused; a hidden window is not.
    bool const shown = gtk_widget_get_visible(widget);
    bool const maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    window.model->update([&](WindowState& s) {
        s.minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        s.maximized = maximized;
        s.focused = shown && (event->new_window_state & GDK_WINDOW_STATE_FOCUSED) != 0;
    });
    // A window of fixed size may grow only while it is maximized (see maximize()).
    if (!maximized && (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && window.fixed_size)
        hold_size(window, window.fixed_size->first, window.fixed_size->second);
    return FALSE;
}

// Window managers refuse to maximize a window whose size is fixed, yet the onboarding window (not
// resizable) has a maximize button: its size is let go until it is restored. GTK would send the
// new size hints only at its next layout, after the request has reached the window manager (which
// then refuses it), so hints that let the window grow go to the X server first.
void maximize(Window& entry)
{
    auto* window = GTK_WINDOW(entry.window);
    if (entry.fixed_size) {
        GdkGeometry hints{};
        hints.min_width = entry.fixed_size->first;
        hints.min_height = entry.fixed_size->second;
        if (auto* realized = gtk_widget_get_window(entry.window))
            gdk_window_set_geometry_hints(realized, &hints, GDK_HINT_MIN_SIZE);
        gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_maximize(window);
}

void start_move_drag(GtkWidget* widget)
{
    if (!gtk_widget_get_realized(widget))
        return;
    auto* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(widget), GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
}

// How often the web process looks at its own memory use (see GtkHost::create).
constexpr std::chrono::seconds web_process_memory_look{300};

// How long a held window waits for its page at most: a page that fails must not lose the window.
constexpr guint held_at_most_ms = 8000;

// An X window shaped to one pixel shows (almost) nothing, also on a desktop without a compositor,
// where a transparent window's clear parts are black; yet it is mapped and not wholly obscured, so
// its web view keeps drawing and running the page's animation frames. (Shaped to nothing, the
// window counts as obscured and the page would wait for frames that never come.)
void set_held(Window& entry, bool held)
{
    if (entry.held == held)
        return;
    entry.held = held;
    if (entry.held_timeout)
        g_source_remove(std::exchange(entry.held_timeout, 0));
    if (!held) {
        gtk_widget_shape_combine_region(entry.window, nullptr);
        return;
    }
    cairo_rectangle_int_t const corner{0, 0, 1, 1};
    auto* pixel = cairo_region_create_rectangle(&corner);
    gtk_widget_shape_combine_region(entry.window, pixel);
    cairo_region_destroy(pixel);
    entry.held_timeout = g_timeout_add(
        held_at_most_ms,
        +[](gpointer data) -> gboolean {
            auto& window = *static_cast<Window*>(data);
            window.held_timeout = 0;
            set_held(window, false);
            return G_SOURCE_REMOVE;
        },
        &entry);
}

// GTK sends a mapped window's new geometry at its next layout; a window not seen yet is moved on
// the X server at once, before it shows.
bool configures_at_once(Window const& entry) { return entry.held || !gtk_widget_get_mapped(entry.window); }

void set_pass_through(GtkWidget* widget, bool ignore)
{
    if (!ignore) {
        gtk_widget_input_shape_combine_region(widget, nullptr);
        return;
    }
    auto* empty = cairo_region_create();
    gtk_widget_input_shape_combine_region(widget, empty);
    cairo_region_destroy(empty);
}

}  // namespace

std::expected<std::unique_ptr<GtkHost>, Error> GtkHost::create(GtkHostOptions options)
{
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(Error{"cannot open the display"});
    auto state = std::make_unique<State>();
    state->options = std::move(options);
    state->pointer_display = XOpenDisplay(gdk_display_get_name(gdk_display_get_default()));

    auto* data_manager =
        state->options.data_folder.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", state->options.data_folder.c_str(),
                                              "base-cache-directory", state->options.data_folder.c_str(), nullptr);
    // The web process measures its own memory every 30 s by reading all of /proc/self/smaps, which
    // costs it a few ticks each time: alone, about 0.1 % of a core while the program idles. Our
    // pages stay far below the default limit, and the system's own memory pressure still reaches
    // the web process at once (the UI process watches it), so a slow look loses nothing.
    auto* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval(pressure, web_process_memory_look.count());
    state->web_context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                                         "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    g_object_unref(data_manager);
    // The pages never go back in history, so no page cache; but a memory cache of resources lets
    // the six pages, all in one web process, share each script the bundle splits out: loaded and
    // kept once, not once per window and again for its preload. Measured against no memory cache
    // (the document-viewer model): a sixth of the files served at start, 8 MiB less memory in the
    // web process, the main window's home drawn sooner.
    webkit_web_context_set_cache_model(state->web_context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    webkit_web_context_register_uri_scheme(state->web_context, "app", serve_asset, state.get(), nullptr);
    auto* security = webkit_web_context_get_security_manager(state->web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");

    refresh_monitors(*state);
    g_signal_connect_swapped(gdk_screen_get_default(), "monitors-changed",
                             G_CALLBACK(+[](State* s) { refresh_monitors(*s); }), state.get());
    return std::unique_ptr<GtkHost>(new GtkHost(std::move(state)));
}

GtkHost::GtkHost(std::unique_ptr<State> state) : m_state(std::move(state)) {}

GtkHost::~GtkHost()
{
    g_signal_handlers_disconnect_by_data(gdk_screen_get_default(), m_state.get());
    m_state->dialogs.close_all();
    for (auto& [id, pending] : m_state->replies) {
        webkit_script_message_reply_unref(pending.reply);
        g_object_unref(pending.context);
    }
    m_state->waiting_pages.clear();
    for (auto& [label, window] : m_state->windows) {
        set_held(*window, false);
        gtk_widget_destroy(window->window);
    }
    m_state->windows.clear();
    if (m_state->web_context)
        g_object_unref(m_state->web_context);
    if (m_state->window_icon)
        g_object_unref(m_state->window_icon);
    if (m_state->pointer_display)
        XCloseDisplay(m_state->pointer_display);
}

void GtkHost::post(std::function<void()> task)
{
    auto* boxed = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool GtkHost::is_main_thread() const { return std::this_thread::get_id() == m_state->main_thread; }

std::vector<Monitor> GtkHost::monitors() const
{
    std::lock_guard lock(m_state->monitors_mutex);
    return m_state->monitors;
}

std::optional<PhysicalPosition> GtkHost::cursor_position() const
{
    std::lock_guard lock(m_state->pointer_mutex);
    auto* display = m_state->pointer_display;
    if (!display)
        return std::nullopt;
    ::Window root_return, child_return;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root_return, &child_return, &root_x, &root_y, &window_x,
                       &window_y, &mask))
        return std::nullopt;
    return PhysicalPosition{root_x, root_y};
}

void GtkHost::attach(HostEvents& events, Context const& context)
{
    m_state->events = &events;
    m_state->assets = context.assets;
    m_state->content_security_policy = context.content_security_policy;
    auto const& icon = context.default_window_icon;
    if (icon.valid() && !m_state->window_icon) {
        auto* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
        m_state->window_icon =
            gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                      static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
        g_bytes_unref(bytes);
    }
    m_state->site_url = context.site_url;
}

void GtkHost::run()
{
    if (std::exchange(m_state->quit_before_run, false))
        return;
    // A session that ends (or a terminal's Ctrl+C, or its window closing) ends the loop like a
    // quit, so the exit event still runs its clean-up.
    auto const end_loop = [](gpointer) -> gboolean {
        if (gtk_main_level() > 0)
            gtk_main_quit();
        return G_SOURCE_CONTINUE;
    };
    guint const on_terminate = g_unix_signal_add(SIGTERM, end_loop, nullptr);
    guint const on_interrupt = g_unix_signal_add(SIGINT, end_loop, nullptr);
    guint const on_hang_up = g_unix_signal_add(SIGHUP, end_loop, nullptr);
    gtk_main();
    for (auto const source : {on_terminate, on_interrupt, on_hang_up})
        g_source_remove(source);
}

void GtkHost::quit()
{
    if (gtk_main_level() > 0)
        gtk_main_quit();
    else
        m_state->quit_before_run = true;
}

std::expected<void, Error> GtkHost::create_window(std::shared_ptr<WindowModel> const& model)
{
    auto const& config = model->config();
    auto entry = std::make_unique<Window>();
    entry->state = m_state.get();
    entry->model = model;

    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    entry->window = window;
    auto* gtk_window = GTK_WINDOW(window);
    gtk_window_set_title(gtk_window, config.title.c_str());
    if (m_state->window_icon)
        gtk_window_set_icon(gtk_window, m_state->window_icon);
    gtk_window_set_decorated(gtk_window, config.decorations);
    gtk_window_set_keep_above(gtk_window, config.always_on_top);
    gtk_window_set_skip_taskbar_hint(gtk_window, config.skip_taskbar);
    gtk_window_set_skip_pager_hint(gtk_window, config.skip_taskbar);
    gtk_window_set_focus_on_map(gtk_window, config.focus);
    if (config.visible_on_all_workspaces)
        gtk_window_stick(gtk_window);

    int const scale = gtk_widget_get_scale_factor(window);
    auto const state = model->state();
    int const width = to_gtk_units(state.size.width, scale), height = to_gtk_units(state.size.height, scale);
    gtk_window_set_default_size(gtk_window, width, height);
    if (!config.resizable)
        hold_size(*entry, width, height);
    gtk_window_move(gtk_window, to_gtk_units(state.position.x, scale), to_gtk_units(state.position.y, scale));
    if (config.min_size && config.resizable) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(std::lround(config.min_size->width));
        hints.min_height = static_cast<int>(std::lround(config.min_size->height));
        gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (config.transparent) {
        if (auto* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
            gtk_widget_set_visual(window, visual);
        gtk_widget_set_app_paintable(window, TRUE);
    }

    auto* content = webkit_user_content_manager_new();
    auto const script = bridge_script({.label = config.label, .platform = "linux", .site_url = m_state->site_url});
    auto* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    g_signal_connect(content, (std::string{"script-message-with-reply-received::"} + message_handler_name).c_str(),
                     G_CALLBACK(on_script_message), entry.get());
    webkit_user_content_manager_register_script_message_handler_with_reply(content, message_handler_name, nullptr);

    // A view related to a living one shares its web process (and so its web context): all pages
    // run in one process. Each view still has its own content manager (its label's bridge) and
    // its own settings.
    auto* related = m_state->windows.empty() ? nullptr : m_state->windows.begin()->second->view;
    auto* view = WEBKIT_WEB_VIEW(
        related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content, nullptr)
                : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_state->web_context, "user-content-manager",
                               content, nullptr));
    g_object_unref(content);
    entry->view = view;
    auto* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Small pages with CSS animations only: composited in software they draw the same, and the web
    // process keeps no GL context and layer textures for six views (measured: 226 -> 150 MiB PSS idle).
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (config.transparent) {
        GdkRGBA const clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), entry.get());
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), entry.get());
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), entry.get());
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), entry.get());
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), entry.get());
    g_signal_connect(window, "realize", G_CALLBACK(on_realize), entry.get());
    g_signal_connect(window, "unrealize", G_CALLBACK(on_unrealize), entry.get());

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));  // the window itself stays hidden until the program shows it
    entry->waiting_page = std::string{app_origin} + window_start_path(config);
    m_state->waiting_pages.push_back(entry.get());
    if (!m_state->page_in_turn)
        load_next_page(*m_state);
    m_state->windows[config.label] = std::move(entry);
    return {};
}

void GtkHost::apply(std::string const& label, WindowOp const& operation)
{
    auto* entry = m_state->find(label);
    if (!entry)
        return;
    auto* widget = entry->window;
    auto* window = GTK_WINDOW(widget);
    int const scale = gtk_widget_get_scale_factor(widget);
    struct Apply {
        Window* entry;
        GtkWidget* widget;
        GtkWindow* window;
        int scale;
        GtkHost::State* state;
        void operator()(op::Show const& o) const
        {
            set_held(*entry, o.held && (entry->held || !gtk_widget_get_mapped(widget)));
            gtk_widget_show(widget);
            load_page(*entry);
        }
        void operator()(op::Hide const&) const
        {
            set_held(*entry, false);
            gtk_widget_hide(widget);
        }
        // Presenting maps a hidden window: focus is given only to a window that is shown.
        void operator()(op::SetFocus const&) const
        {
            if (gtk_widget_get_visible(widget))
                gtk_window_present(window);
        }
        void operator()(op::Unminimize const&) const { gtk_window_deiconify(window); }
        void operator()(op::Minimize const&) const { gtk_window_iconify(window); }
        void operator()(op::Maximize const&) const { maximize(*entry); }
        void operator()(op::Unmaximize const&) const { gtk_window_unmaximize(window); }
        void operator()(op::StartDragging const&) const { start_move_drag(widget); }
        void operator()(op::SetAlwaysOnTop const& o) const { gtk_window_set_keep_above(window, o.on); }
        void operator()(op::SetSize const& o) const
        {
            int const width = to_gtk_units(o.size.width, scale);
            int const height = to_gtk_units(o.size.height, scale);
            if (entry->fixed_size)
                hold_size(*entry, width, height);
            else
                gtk_window_resize(window, width, height);
            if (auto* realized = gtk_widget_get_window(widget); realized && configures_at_once(*entry))
                gdk_window_resize(realized, width, height);  // as for the position
        }
        void operator()(op::SetPosition const& o) const
        {
            int const x = to_gtk_units(o.position.x, scale), y = to_gtk_units(o.position.y, scale);
            gtk_window_move(window, x, y);
            // GTK maps a window it showed before where it last was, whatever it was told since (a
            // result window came back where the previous answer's fit had left it).
            if (auto* realized = gtk_widget_get_window(widget); realized && configures_at_once(*entry))
                gdk_window_move(realized, x, y);
        }
        void operator()(op::SetIgnoreCursorEvents const& o) const { set_pass_through(widget, o.ignore); }
        void operator()(op::SetFocusable const& o) const
        {
            gtk_window_set_accept_focus(window, o.focusable);
            gtk_window_set_focus_on_map(window, o.focusable && entry->model->config().focus);
        }
        void operator()(op::Eval const& o) const
        {
            webkit_web_view_evaluate_javascript(entry->view, o.script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                nullptr);
        }
        void operator()(op::Destroy const&) const
        {
            auto const label = entry->model->label();
            state->dialogs.close_for(label);
            set_held(*entry, false);
            std::erase(state->waiting_pages, entry);
            if (entry == state->page_in_turn)
                load_next_page(*state);
            gtk_widget_destroy(widget);
            state->windows.erase(label);
        }
    };
    std::visit(Apply{entry, widget, window, scale, m_state.get()}, operation);
}

void GtkHost::answer(std::string const&, ReplyId reply, OrderedJson const& envelope)
{
    send_reply(*m_state, reply, envelope);
}

void GtkHost::deliver(std::string const& label, std::uint32_t handler, OrderedJson const& message)
{
    auto const script =
        fmt::format("window.__tovi_bridge && window.__tovi_bridge.deliver({}, {})", handler, dump_json(message));
    apply(label, op::Eval{script});
}

void GtkHost::show_dialog(std::string const& label, DialogRequest request, std::function<void(DialogAnswer)> done)
{
    auto* entry = m_state->find(label);
    if (!entry)
        return done(DialogAnswer{});
    m_state->dialogs.show(label, GTK_WINDOW(entry->window), std::move(request), std::move(done));
}

std::expected<void, Error> GtkHost::create_tray(TrayConfig config) { return m_state->trays.create(std::move(config)); }

std::expected<void, Error> GtkHost::set_tray_menu(std::string const& id, Menu menu)
{
    return m_state->trays.set_menu(id, std::move(menu));
}

std::expected<void, Error> GtkHost::set_tray_tooltip(std::string const& id, std::string const& tooltip)
{
    return m_state->trays.set_tooltip(id, tooltip);
}

bool GtkHost::has_tray(std::string const& id) const { return m_state->trays.has(id); }

std::optional<std::string> GtkHost::tray_not_shown(std::string const& id) const { return m_state->trays.not_shown(id); }

bool GtkHost::request_close(std::string const& label)
{
    auto* entry = m_state->find(label);
    if (!entry)
        return false;
    gtk_widget_realize(entry->window);  // GTK ignores a close request for a window never realized
    gtk_window_close(GTK_WINDOW(entry->window));
    return true;
}

std::optional<NativeWindowFlags> GtkHost::native_flags(std::string const& label) const
{
    auto* entry = m_state->find(label);
    if (!entry)
        return std::nullopt;
    auto* widget = entry->window;
    auto* window = GTK_WINDOW(widget);
    NativeWindowFlags flags;
    flags.mapped = gtk_widget_get_mapped(widget);
    flags.skip_taskbar = gtk_window_get_skip_taskbar_hint(window);
    flags.decorated = gtk_window_get_decorated(window);
    flags.accepts_focus = gtk_window_get_accept_focus(window);
    gtk_window_get_size(window, &flags.size.first, &flags.size.second);
    if (auto* realized = gtk_widget_get_window(widget); realized && GDK_IS_X11_WINDOW(realized))
        flags.x_window = gdk_x11_window_get_xid(realized);
    if (auto* icon = gtk_window_get_icon(window))
        flags.icon_size = {gdk_pixbuf_get_width(icon), gdk_pixbuf_get_height(icon)};
    flags.rgba_visual = gtk_widget_get_visual(widget) == gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)) &&
                        gtk_widget_get_app_paintable(widget);
    GdkRGBA background{};
    webkit_web_view_get_background_color(entry->view, &background);
    flags.transparent_background = background.alpha == 0;
    // GTK 3 has no getter for "keep above"; once the window is mapped its state property says it.
    if (auto* gdk_window = gtk_widget_get_window(widget)) {
        GdkAtom type;
        gint format = 0, length = 0;
        guchar* data = nullptr;
        if (gdk_property_get(gdk_window, gdk_atom_intern_static_string("_NET_WM_STATE"),
                             gdk_atom_intern_static_string("ATOM"), 0, 64, FALSE, &type, &format, &length, &data)) {
            auto const* atoms = reinterpret_cast<GdkAtom const*>(data);
            auto const above = gdk_atom_intern_static_string("_NET_WM_STATE_ABOVE");
            for (gint i = 0; i < length / static_cast<gint>(sizeof(GdkAtom)); ++i)
                flags.keep_above_requested = flags.keep_above_requested || atoms[i] == above;
            g_free(data);
        }
    }
    return flags;
}

}  // namespace tovi::framework::gtk
