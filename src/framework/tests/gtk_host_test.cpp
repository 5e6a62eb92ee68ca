// The gtk host on a real X display (the test scripts start Xvfb and export DISPLAY): the fixture
// page is served from the embedded asset table under the content-security policy, invokes
// commands, receives an event and a script evaluation, and the window flags and icons hold.

#include "framework/app.h"
#include "framework/gtk/gtk_host.h"
#include "framework/plugins/dialog.h"
#include "os/linux/clipboard.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace tovi::framework {
namespace {

struct Report {
    std::string window;
    std::string step;
    Json detail;
};

Context fixture_context()
{
    Context context;
    context.identifier = "com.tovi.gtk-test";
    context.assets = embedded_assets();
    WindowConfig main{.label = "main", .url = "index.html", .title = "Main", .size = {480, 680}, .center = true};
    WindowConfig toast{.label = "toast", .url = "/toast", .size = {160, 80}};
    toast.resizable = false;
    toast.focus = false;
    toast.decorations = false;
    toast.transparent = true;
    toast.always_on_top = true;
    toast.skip_taskbar = true;
    context.windows = {main, toast};
    context.default_window_icon = {std::vector<std::uint8_t>(32 * 32 * 4, 0x80), 32, 32};
    // The program's policy, with a site origin of its own: own scripts only, connections to the
    // application and the site only.
    context.content_security_policy =
        "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: http: "
        "https:; "
        "font-src 'self' data:; media-src 'self' blob: data:; connect-src 'self' https://site.test; object-src 'none'; "
        "base-uri 'none'; frame-src 'none'";
    for (auto const* command : {"listen", "unlisten", "emit", "emit_to"})
        context.authority.allow(std::string{"plugin:event|"} + command, {{"*"}, std::nullopt});
    return context;
}

bool find_step(std::vector<Report> const& reports, std::string const& window, std::string const& step, Report* out)
{
    for (auto const& report : reports)
        if (report.window == window && report.step == step) {
            *out = report;
            return true;
        }
    return false;
}

// Ends the loop with code 2 if the test has not finished in time: a watchdog, not a wait.
class Watchdog {
public:
    explicit Watchdog(AppHandle app) : m_app(std::move(app))
    {
        m_source = g_timeout_add_seconds(
            20,
            +[](gpointer data) -> gboolean {
                auto& self = *static_cast<Watchdog*>(data);
                self.m_app.exit(2);
                self.m_source = 0;
                return G_SOURCE_REMOVE;
            },
            this);
    }
    ~Watchdog()
    {
        if (m_source)
            g_source_remove(m_source);
    }

private:
    AppHandle m_app;
    guint m_source = 0;
};

// Calls `tick` on the loop every `interval_ms` until it answers true. The source id lets a test
// stop a tick that never finishes on its own.
guint every(guint interval_ms, std::function<bool()>& tick)
{
    return g_timeout_add(
        interval_ms,
        +[](gpointer data) -> gboolean {
            return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
        },
        &tick);
}

// Every test runs on the real display with a host of its own. The app a test builds takes the
// host over (`take_host()`); `host` stays usable while that app lives.
class GtkHost : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "DISPLAY is not set: run through scripts/test.sh, which starts Xvfb";
        auto created = gtk::GtkHost::create();
        ASSERT_TRUE(created) << created.error().text();
        m_owned = std::move(*created);
        host = m_owned.get();
    }

    std::unique_ptr<Host> take_host() { return std::move(m_owned); }

    gtk::GtkHost* host = nullptr;

private:
    std::unique_ptr<gtk::GtkHost> m_owned;
};

TEST_F(GtkHost, UnderThePolicyTheFixturePageInvokesReceivesEventAndEvalAndTheWindowFlagsHold)
{
    std::vector<Report> reports;
    std::optional<gtk::NativeWindowFlags> toast_at_start, main_at_start, toast_shown;
    Builder builder;
    builder
        .invoke_handler([&](Invoke call) {
            if (call.command == "fails")
                return call.reject("Recorder is not recording");
            if (call.command != "fixture_report")
                return call.reject("unexpected command " + call.command);
            reports.push_back({call.window, call.args.value("step", ""), call.args.value("detail", Json{})});
            call.resolve(nullptr);
            auto const& step = reports.back().step;
            auto const window = call.app.get_window(call.window);
            if (call.window == "toast" && step == "listening") {
                (void)call.app.emit_to("toast", "ping", OrderedJson{{"n", 1}});
            } else if (call.window == "toast" && step == "event") {
                (void)window->eval(
                    R"(window.__updateResultContent && window.__updateResultContent("hi", null, "en", false))");
            } else if (call.window == "toast" && step == "eval") {
                toast_shown = host->native_flags("toast");
            } else if (step == "failed") {
                call.app.exit(3);
            }
            // Both pages run on their own; end when both are through.
            Report ignored;
            if (find_step(reports, "toast", "eval", &ignored) && find_step(reports, "main", "listening", &ignored))
                call.app.exit(0);
        })
        .setup([&](AppHandle const& app) -> std::expected<void, Error> {
            toast_at_start = host->native_flags("toast");
            main_at_start = host->native_flags("main");
            (void)app.get_window("toast")->show();
            return {};
        });
    auto app = builder.build(fixture_context(), take_host());
    ASSERT_TRUE(app);

    Watchdog const watchdog{app->handle()};
    int const code = app->run();
    ASSERT_EQ(code, 0) << "the fixture page did not finish (2: time-out, 3: page error)";

    ASSERT_TRUE(toast_at_start && main_at_start && toast_shown);
    EXPECT_FALSE(toast_at_start->mapped);
    EXPECT_FALSE(main_at_start->mapped);
    EXPECT_TRUE(toast_at_start->skip_taskbar);
    EXPECT_FALSE(toast_at_start->decorated);
    EXPECT_TRUE(toast_at_start->rgba_visual);
    EXPECT_TRUE(toast_at_start->transparent_background);
    EXPECT_FALSE(main_at_start->skip_taskbar);
    EXPECT_TRUE(main_at_start->decorated);
    EXPECT_TRUE(toast_shown->mapped);
    EXPECT_TRUE(toast_shown->keep_above_requested);
    EXPECT_EQ(toast_at_start->icon_size, (std::pair{32, 32}));
    EXPECT_EQ(main_at_start->icon_size, (std::pair{32, 32}));

    Report report;
    ASSERT_TRUE(find_step(reports, "toast", "loaded", &report));
    EXPECT_EQ(report.detail, (Json{{"label", "toast"}, {"platform", "linux"}, {"path", "/toast"}}));
    ASSERT_TRUE(find_step(reports, "main", "loaded", &report)) << "a page in a window never shown still runs";
    EXPECT_EQ(report.detail["path"], "/");
    ASSERT_TRUE(find_step(reports, "main", "policy", &report));
    EXPECT_EQ(report.detail,
              (Json{{"inlineScript", false}, {"own", 200}, {"foreign", "refused"}, {"violated", "connect-src"}}));
    ASSERT_TRUE(find_step(reports, "toast", "rejected", &report));
    EXPECT_EQ(report.detail, (Json{{"value", "Recorder is not recording"}, {"type", "string"}}));
    Report listening;
    ASSERT_TRUE(find_step(reports, "toast", "listening", &listening));
    ASSERT_TRUE(find_step(reports, "toast", "event", &report));
    EXPECT_EQ(report.detail, (Json{{"event", "ping"}, {"id", listening.detail["eventId"]}, {"payload", {{"n", 1}}}}));
    EXPECT_FALSE(find_step(reports, "main", "event", &report)) << "emit_to reached another window";
    ASSERT_TRUE(find_step(reports, "toast", "eval", &report));
    EXPECT_EQ(report.detail, (Json{{"text", "hi"}, {"original", nullptr}, {"language", "en"}, {"isError", false}}));
}

TEST_F(GtkHost, CloseProtocolAndCallsFromAnotherThreadWhileTheMainThreadIsBusy)
{
    std::vector<std::string> window_events;
    bool worker_finished = false;
    std::optional<bool> main_visible, main_exists, onboarding_exists;
    auto context = fixture_context();
    context.windows[1] = WindowConfig{.label = "onboarding", .url = "/onboarding-v2", .size = {960, 640}};
    Builder builder;
    builder
        .on_window_event([&](Window const& window, WindowEvent& event) {
            bool const close = event.kind == WindowEvent::Kind::CloseRequested;
            window_events.push_back(window.label() + (close ? ":close-requested" : ":destroyed"));
            if (close && window.label() == "main") {
                event.prevent_close();
                (void)window.hide();
            }
        })
        .setup([&](AppHandle const& app) -> std::expected<void, Error> {
            auto const main = *app.get_window("main");
            (void)main.show();
            // The main thread now blocks until a worker has emitted, changed and queried windows:
            // if any of those waited for the main thread, the worker would never finish.
            app.run_on_main_thread([&, app, main] {
                auto done = std::async(std::launch::async, [app, main] {
                    for (int i = 0; i < 20; ++i) {
                        (void)app.emit("tick", i);
                        (void)main.set_size(LogicalSize{500, 600});
                        (void)main.set_position({10, 10});
                        (void)main.eval("void 0");
                        (void)main.is_visible();
                        (void)main.current_monitor();
                        (void)app.cursor_position();
                    }
                });
                worker_finished = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
                host->request_close("main");
                host->request_close("onboarding");
            });
            return {};
        });
    auto app = builder.build(std::move(context), take_host());
    ASSERT_TRUE(app);
    auto const handle = app->handle();
    Watchdog const watchdog{handle};
    // The close requests arrive from GTK a little later; check once both were handled.
    std::function<bool()> check = [&] {
        if (window_events.size() < 3)
            return false;
        main_exists = handle.get_window("main").has_value();
        main_visible = *main_exists && handle.get_window("main")->is_visible().value_or(true);
        onboarding_exists = handle.get_window("onboarding").has_value() || host->native_flags("onboarding");
        handle.exit(0);
        return true;
    };
    every(20, check);
    int const code = app->run();
    ASSERT_EQ(code, 0) << "the close requests were not handled in time; window events: " << window_events.size();
    EXPECT_TRUE(worker_finished);
    EXPECT_EQ(window_events,
              (std::vector<std::string>{"main:close-requested", "onboarding:close-requested", "onboarding:destroyed"}));
    EXPECT_EQ(main_exists, true);
    EXPECT_EQ(main_visible, false);
    EXPECT_EQ(onboarding_exists, false);
}

// The main window and the onboarding window as the program configures it: fixed size, no title bar.
Context onboarding_context()
{
    auto context = fixture_context();
    context.windows[1] =
        WindowConfig{.label = "onboarding", .url = "/onboarding-v2", .size = {960, 640}, .center = true};
    context.windows[1].resizable = false;
    context.windows[1].decorations = false;
    return context;
}

TEST_F(GtkHost, MinimizeMaximizeDragAndRecreateRunOnRealWindows)
{
    auto context = onboarding_context();
    std::optional<gtk::NativeWindowFlags> recreated;
    std::pair<int, int> resized;
    int size_waits = 0;
    int step = 0;
    Builder builder;
    builder.setup([&](AppHandle const& app) -> std::expected<void, Error> {
        (void)app.get_window("main")->show();
        (void)app.get_window("onboarding")->show();
        return {};
    });
    auto app = builder.build(std::move(context), take_host());
    ASSERT_TRUE(app);
    auto const handle = app->handle();
    Watchdog const watchdog{handle};
    // One step per tick, so that each request reaches the X server before the next.
    std::function<bool()> next = [&] {
        auto const main = handle.get_window("main");
        auto const onboarding = handle.get_window("onboarding");
        auto const done = [&](bool failed) {
            if (failed)
                handle.exit(1);
            return failed;
        };
        switch (step++) {
        // The program sizes a window the user may not resize (the result window fits its card).
        case 0: return done(!onboarding->set_size(LogicalSize{800, 500}));
        case 1:
            resized = host->native_flags("onboarding")->size;
            if (resized != std::pair{800, 500} && ++size_waits < 40)
                --step;  // the X server configures the window in its own time
            return false;
        case 2: return done(!main->minimize());
        case 3: return done(!main->unminimize());
        case 4: return done(!main->maximize());
        case 5: return done(!main->unmaximize());
        case 6: return done(!onboarding->toggle_maximize());
        case 7: return done(!onboarding->start_dragging());
        case 8: return done(!onboarding->toggle_maximize());
        case 9: return done(!onboarding->close());
        case 10: return done(onboarding.has_value() || !handle.create_configured_window("onboarding"));
        case 11: return done(!onboarding->show());
        default:
            recreated = host->native_flags("onboarding");
            handle.exit(0);
            return true;
        }
    };
    every(50, next);
    ASSERT_EQ(app->run(), 0) << "a window operation failed at step " << step - 1;
    EXPECT_EQ(resized, (std::pair{800, 500}));
    ASSERT_TRUE(recreated);
    EXPECT_TRUE(recreated->mapped);
    EXPECT_FALSE(recreated->decorated);
}

// Where the X server has a window: position on the root window and size.
struct XGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(XGeometry const&, XGeometry const&) = default;
};

std::optional<XGeometry> x_geometry(unsigned long window)
{
    auto* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    std::optional<XGeometry> result;
    ::Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) &&
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        result = XGeometry{x, y, static_cast<int>(width), static_cast<int>(height)};
    XCloseDisplay(display);
    return result;
}

std::string describe(std::optional<XGeometry> const& g)
{
    return g ? fmt::format("{}x{} at {},{}", g->width, g->height, g->x, g->y) : "nothing";
}

// A card window (not resizable by the user) takes exactly the size and position the program asks,
// below GTK's own floor for such windows too, and the framework's model of it never goes back to
// an earlier geometry: the result window is fitted from that model each time it is shown again.
TEST_F(GtkHost, ACardWindowTakesExactlyTheProgramsGeometry)
{
    struct Step {
        char const* name;
        bool hide_first;
        XGeometry asked;
    };
    Step const steps[] = {
        {"shown", false, {100, 900, 280, 80}},
        {"fitted smaller", false, {100, 940, 280, 40}},
        {"hidden and shown again", true, {100, 900, 280, 80}},
        {"another card's size", true, {60, 700, 160, 60}},
    };
    std::vector<std::string> failures;
    std::size_t current = 0;
    int waits = 0;
    bool asked = false;
    Builder builder;
    auto app = builder.build(fixture_context(), take_host());
    ASSERT_TRUE(app);
    auto const handle = app->handle();
    Watchdog const watchdog{handle};
    std::function<bool()> next = [&] {
        auto const toast = handle.get_window("toast");
        auto const& step = steps[current];
        auto const& a = step.asked;
        if (!asked) {
            if (step.hide_first)
                (void)toast->hide();
            (void)toast->set_size(
                PhysicalSize{static_cast<std::uint32_t>(a.width), static_cast<std::uint32_t>(a.height)});
            (void)toast->set_position({a.x, a.y});
            (void)toast->show();
            asked = true;
            waits = 0;
            return false;
        }
        auto const state = toast->state();
        XGeometry const model{state->position.x, state->position.y, static_cast<int>(state->size.width),
                              static_cast<int>(state->size.height)};
        if (model != a)
            failures.push_back(fmt::format("{}: the model went to {}", step.name, describe(model)));
        auto const flags = host->native_flags("toast");
        auto const in_x = flags->x_window && flags->mapped ? x_geometry(flags->x_window) : std::nullopt;
        if (in_x != a) {
            if (++waits < 40)
                return false;  // the X server configures the window in its own time
            failures.push_back(fmt::format("{}: X has {}, asked {}", step.name, describe(in_x), describe(a)));
        }
        asked = false;
        if (++current < std::size(steps))
            return false;
        handle.exit(0);
        return true;
    };
    every(50, next);
    ASSERT_EQ(app->run(), 0);
    EXPECT_TRUE(failures.empty()) << fmt::format("{}", fmt::join(failures, "\n"));
}

// Whether the X server shows more than a pixel of a mapped window.
std::optional<bool> shows_anything(unsigned long window)
{
    auto* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    Bool shaped = False, clip_shaped = False;
    int x = 0, y = 0, clip_x = 0, clip_y = 0;
    unsigned width = 0, height = 0, clip_width = 0, clip_height = 0;
    XShapeQueryExtents(display, window, &shaped, &x, &y, &width, &height, &clip_shaped, &clip_x, &clip_y, &clip_width,
                       &clip_height);
    XCloseDisplay(display);
    return attributes.map_state == IsViewable && (!shaped || width * height > 1);
}

// A window shown held is mapped (its page draws) but shows no more than a pixel until it is shown
// for good; hidden meanwhile, it shows at once the next time.
TEST_F(GtkHost, AWindowShownHeldShowsNoMoreThanAPixelUntilShownForGood)
{
    struct Step {
        char const* name;
        std::function<void(Window const&)> act;
        bool mapped, seen;
    };
    Step const steps[] = {
        {"shown held", [](Window const& w) { (void)w.show_held(); }, true, false},
        {"shown for good", [](Window const& w) { (void)w.show(); }, true, true},
        {"hidden", [](Window const& w) { (void)w.hide(); }, false, false},
        {"held, hidden, shown",
         [](Window const& w) {
             (void)w.show_held();
             (void)w.hide();
             (void)w.show();
         },
         true, true},
    };
    std::vector<std::string> failures;
    std::size_t current = 0;
    int waits = 0;
    bool acted = false;
    Builder builder;
    auto app = builder.build(fixture_context(), take_host());
    ASSERT_TRUE(app);
    auto const handle = app->handle();
    Watchdog const watchdog{handle};
    std::function<bool()> next = [&] {
        auto const& step = steps[current];
        if (!std::exchange(acted, true)) {
            step.act(*handle.get_window("toast"));
            waits = 0;
            return false;
        }
        auto const flags = host->native_flags("toast");
        auto const seen = flags->mapped ? shows_anything(flags->x_window) : std::optional<bool>{false};
        if (flags->mapped != step.mapped || seen != step.seen) {
            if (++waits < 40)
                return false;  // the X server maps the window in its own time
            failures.push_back(fmt::format("{}: mapped {}, seen {}", step.name, flags->mapped, seen.value_or(false)));
        }
        acted = false;
        if (++current < std::size(steps))
            return false;
        handle.exit(0);
        return true;
    };
    every(50, next);
    ASSERT_EQ(app->run(), 0);
    EXPECT_TRUE(failures.empty()) << fmt::format("{}", fmt::join(failures, "\n"));
}

// What a window manager sees of a maximize of the fixed-size onboarding window, in the order the X
// server delivers it: window managers refuse to maximize a window whose size hints fix its size, so
// hints that let it grow must come before the request.
class WindowManagerView {
public:
    WindowManagerView(unsigned long window) : m_display(XOpenDisplay(nullptr)), m_window(window)
    {
        if (!m_display)
            return;
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSelectInput(m_display, m_window, PropertyChangeMask);
        XSync(m_display, True);  // from here on only what follows counts
    }
    ~WindowManagerView()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    WindowManagerView(WindowManagerView const&) = delete;
    WindowManagerView& operator=(WindowManagerView const&) = delete;

    explicit operator bool() const { return m_display != nullptr; }

    // "hints" for each change of the size hints, "maximize" for each request to maximize.
    std::vector<std::string> seen()
    {
        XSync(m_display, False);
        Atom const hints = XInternAtom(m_display, "WM_NORMAL_HINTS", False);
        Atom const state = XInternAtom(m_display, "_NET_WM_STATE", False);
        Atom const maximized = XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == PropertyNotify && event.xproperty.window == m_window && event.xproperty.atom == hints)
                m_seen.push_back("hints");
            auto const& message = event.xclient;
            bool const adds_maximized = message.data.l[0] == 1 && (static_cast<Atom>(message.data.l[1]) == maximized ||
                                                                   static_cast<Atom>(message.data.l[2]) == maximized);
            if (event.type == ClientMessage && message.window == m_window && message.message_type == state &&
                adds_maximized)
                m_seen.push_back("maximize");
        }
        return m_seen;
    }

    // Whether the size hints on the server now let the window grow beyond `size`.
    bool may_grow(std::pair<int, int> size) const
    {
        XSizeHints hints{};
        long supplied = 0;
        if (!XGetWMNormalHints(m_display, m_window, &hints, &supplied))
            return true;  // no hints: nothing holds the size
        return !(hints.flags & PMaxSize) || hints.max_width > size.first || hints.max_height > size.second;
    }

private:
    Display* m_display;
    unsigned long m_window;
    std::vector<std::string> m_seen;
};

TEST_F(GtkHost, MaximizingAFixedSizeWindowFirstLetsItGrow)
{
    auto context = onboarding_context();
    std::unique_ptr<WindowManagerView> view;
    bool fixed_before = false;
    std::vector<std::string> seen;
    int step = 0;
    Builder builder;
    builder.setup([&](AppHandle const& app) -> std::expected<void, Error> {
        (void)app.get_window("onboarding")->show();
        return {};
    });
    auto app = builder.build(std::move(context), take_host());
    ASSERT_TRUE(app);
    auto const handle = app->handle();
    Watchdog const watchdog{handle};
    std::function<bool()> next = [&] {
        auto const flags = host->native_flags("onboarding");
        switch (step++) {
        case 0:
            if (!flags->mapped || !flags->x_window) {
                --step;  // the X server maps the window in its own time
                return false;
            }
            view = std::make_unique<WindowManagerView>(flags->x_window);
            fixed_before = *view && !view->may_grow(flags->size);
            return false;
        case 1:
            if (!*view || !handle.get_window("onboarding")->toggle_maximize())
                handle.exit(1);
            return false;
        case 2: return false;
        default:
            seen = view->seen();
            handle.exit(0);
            return true;
        }
    };
    every(50, next);
    ASSERT_EQ(app->run(), 0) << "no view of the X server, or the maximize failed";
    EXPECT_TRUE(fixed_before) << "the window was not of a fixed size to begin with";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "hints") << fmt::format("{}", fmt::join(seen, ", "));
    EXPECT_NE(std::ranges::find(seen, "maximize"), seen.end()) << fmt::format("{}", fmt::join(seen, ", "));
}

// The colour the X server shows at a point of a window: what is on the screen there, so a part of
// the window left unpainted shows as whatever GTK or the server put behind the page.
std::optional<unsigned long> screen_pixel(unsigned long window, int x, int y)
{
    auto* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    std::optional<unsigned long> pixel;
    if (auto* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
        pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixel;
}

// Without a compositor, the part of a window that another window covered is repainted by the
// window itself once the other one goes away.
TEST_F(GtkHost, APartUncoveredByAHiddenWindowIsRepaintedWithThePage)
{
    auto context = fixture_context();
    context.windows[0].center = false;  // at the screen's corner, where the toast is put over it
    bool main_loaded = false;
    std::optional<unsigned long> uncovered, never_covered;
    int step = 0, waited = 0;
    Builder builder;
    builder.invoke_handler([&](Invoke call) {
        main_loaded = main_loaded || (call.window == "main" && call.args.value("step", "") == "loaded");
        call.resolve(nullptr);
    });
    builder.setup([&](AppHandle const& app) -> std::expected<void, Error> {
        (void)app.get_window("main")->show();
        return {};
    });
    auto app = builder.build(std::move(context), take_host());
    ASSERT_TRUE(app);
    auto const handle = app->handle();
    Watchdog const watchdog{handle};
    // Each step waits until the X server has done the last one and the pages had time to draw.
    auto settled = [&](char const* label, bool mapped) {
        auto const flags = host->native_flags(label);
        if (!flags || flags->mapped != mapped || ++waited < 10)
            return false;
        waited = 0;
        return true;
    };
    std::function<bool()> next = [&] {
        switch (step) {
        case 0:
            if (!main_loaded || !settled("main", true))
                return false;
            (void)handle.get_window("toast")->set_position({100, 400});
            (void)handle.get_window("toast")->show();
            break;
        case 1:
            if (!settled("toast", true))
                return false;
            (void)handle.get_window("toast")->hide();
            break;
        case 2: {
            if (!settled("toast", false))
                return false;
            auto const main = host->native_flags("main")->x_window;
            uncovered = screen_pixel(main, 180, 440);
            never_covered = screen_pixel(main, 180, 600);
            handle.exit(0);
            return true;
        }
        }
        ++step;
        return false;
    };
    every(50, next);
    ASSERT_EQ(app->run(), 0) << "the windows were not shown and hidden in time";
    ASSERT_TRUE(uncovered && never_covered);
    EXPECT_EQ(*uncovered, *never_covered)
        << fmt::format("the uncovered part shows {:06x}, the page {:06x}", *uncovered, *never_covered);
}

TEST_F(GtkHost, TrayIsCreatedWithItsMenuAndRebuilt)
{
    RgbaImage const icon{std::vector<std::uint8_t>(32 * 32 * 4, 0x80), 32, 32};
    Menu const menu{MenuItem{"settings", "Settings...", true},
                    Submenu{"Select Microphone", true, {CheckMenuItem{"mic:A", "A", true, true}}}, MenuSeparator{},
                    MenuItem{"version", "Version 0.1.20", false}};
    ASSERT_TRUE(host->create_tray({.id = "main-tray", .icon = icon, .tooltip = "Tovi", .menu = menu}));
    EXPECT_TRUE(host->has_tray("main-tray"));
    EXPECT_FALSE(host->create_tray({.id = "main-tray", .icon = icon}));
    EXPECT_TRUE(host->set_tray_menu("main-tray", menu));
    EXPECT_TRUE(host->set_tray_tooltip("main-tray", "Tovi - Voice Input"));
    EXPECT_FALSE(host->set_tray_menu("other", menu));
}

// The first visible toplevel of `type`, as a user would see it on the screen.
GtkWidget* visible_toplevel(GType type)
{
    GtkWidget* found = nullptr;
    auto* toplevels = gtk_window_list_toplevels();
    for (auto* item = toplevels; item && !found; item = item->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, type) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
            found = GTK_WIDGET(item->data);
    g_list_free(toplevels);
    return found;
}

TEST_F(GtkHost, DialogsAreAnsweredWhenTheUserClosesThem)
{
    auto const folder = std::filesystem::temp_directory_path() / fmt::format("tovi-dialogs-{}", ::getpid());
    std::filesystem::create_directories(folder);
    auto const chosen = (folder / "words.txt").string();

    auto context = fixture_context();
    for (auto const* command : {"plugin:dialog|message", "plugin:dialog|save"})
        context.authority.allow(command, {{"*"}, std::nullopt});
    std::vector<Report> reports;
    bool message_transient = false;
    std::string message_title;
    Builder builder;
    builder.plugin(std::make_unique<plugins::DialogPlugin>()).invoke_handler([&](Invoke call) {
        if (call.command != "fixture_report")
            return call.reject("not here");
        reports.push_back({call.window, call.args.value("step", ""), call.args.value("detail", Json{})});
        call.resolve(nullptr);
        auto const& step = reports.back().step;
        if (call.window == "main" && step == "loaded")
            (void)call.app.get_window("main")->eval(fmt::format(R"((async () => {{
                    const b = window.__tovi_bridge;
                    const r = (step, detail) => b.invoke('fixture_report', {{ step, detail }});
                    await r('message', await b.invoke('plugin:dialog|message', {{ message: 'Exported 3 terms', title: 'Export' }}));
                    await r('save', await b.invoke('plugin:dialog|save', {{ options: {{ defaultPath: {}, title: 'Export words',
                        filters: [{{ name: 'Text', extensions: ['txt'] }}] }} }}));
                }})().catch((e) => r('failed', String(e)));)",
                                                                Json(chosen).dump()));
        if (step == "save" || step == "failed")
            call.app.exit(step == "save" ? 0 : 3);
    });
    auto app = builder.build(std::move(context), take_host());
    ASSERT_TRUE(app);
    Watchdog const watchdog{app->handle()};
    // The user: closes each dialog as it appears. This runs on the main loop itself, so a dialog
    // that ran a nested loop of its own would still be answered, but no invoke would be.
    std::function<bool()> user = [&] {
        if (auto* message = visible_toplevel(GTK_TYPE_MESSAGE_DIALOG)) {
            auto* parent = gtk_window_get_transient_for(GTK_WINDOW(message));
            message_transient = parent && std::string(gtk_window_get_title(parent)) == "Main";
            message_title = gtk_window_get_title(GTK_WINDOW(message));
            gtk_dialog_response(GTK_DIALOG(message), GTK_RESPONSE_OK);
        } else if (auto* chooser = visible_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG)) {
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        }
        return false;
    };
    guint const source = every(50, user);
    int const code = app->run();
    g_source_remove(source);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(code, 0) << "the dialogs were not answered (2: time-out, 3: page error)";

    Report report;
    ASSERT_TRUE(find_step(reports, "main", "message", &report));
    EXPECT_EQ(report.detail, nullptr);
    EXPECT_TRUE(message_transient);
    EXPECT_EQ(message_title, "Export");
    ASSERT_TRUE(find_step(reports, "main", "save", &report));
    EXPECT_EQ(report.detail, chosen);
}

TEST_F(GtkHost, ADialogWhoseWindowIsDestroyedClosesAndAnswersTheDefault)
{
    std::optional<DialogAnswer> answer;
    bool destroyed_while_open = false;
    Builder builder;
    builder.setup([&](AppHandle const& app) -> std::expected<void, Error> {
        app.get_window("toast")->show_dialog(
            MessageDialog{.title = "Leave?", .message = "Leave the page?", .buttons = MessageDialog::Buttons::YesNo},
            [&, app](DialogAnswer given) {
                answer = std::move(given);
                app.exit(0);
            });
        return {};
    });
    auto app = builder.build(fixture_context(), take_host());
    ASSERT_TRUE(app);
    auto const handle = app->handle();
    Watchdog const watchdog{handle};
    std::function<bool()> close_window = [&] {
        if (!visible_toplevel(GTK_TYPE_MESSAGE_DIALOG))
            return false;
        destroyed_while_open = true;
        (void)handle.get_window("toast")->destroy();
        return true;
    };
    guint const source = every(50, close_window);
    ASSERT_EQ(app->run(), 0) << "the dialog was never answered";
    if (!destroyed_while_open)
        g_source_remove(source);
    EXPECT_TRUE(destroyed_while_open);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->accepted);
    EXPECT_EQ(visible_toplevel(GTK_TYPE_MESSAGE_DIALOG), nullptr);
}

TEST_F(GtkHost, ClipboardWriteFromAWorkerCompletesWhileTheMainLoopIsBusy)
{
    if (std::system("command -v xclip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xclip: run through scripts/test.sh, which installs it";
    os::lnx::Clipboard clipboard;
    std::string pasted;
    bool finished = false;
    Builder builder;
    builder.setup([&](AppHandle const& app) -> std::expected<void, Error> {
        // The main thread stays inside this task (as inside a synchronous command) while a worker
        // writes the clipboard and another application pastes it.
        app.run_on_main_thread([&, app] {
            auto done = std::async(std::launch::async, [&] {
                if (!clipboard.write_text("written from a worker"))
                    return;
                auto* pipe = ::popen("timeout 5 xclip -selection clipboard -o", "r");
                char buffer[256];
                pasted.assign(buffer, pipe ? std::fread(buffer, 1, sizeof buffer, pipe) : 0);
                if (pipe)
                    ::pclose(pipe);
            });
            finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            app.exit(0);
        });
        return {};
    });
    auto app = builder.build(fixture_context(), take_host());
    ASSERT_TRUE(app);
    Watchdog const watchdog{app->handle()};
    ASSERT_EQ(app->run(), 0);
    EXPECT_TRUE(finished);
    EXPECT_EQ(pasted, "written from a worker");
}

}  // namespace
}  // namespace tovi::framework
