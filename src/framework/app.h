#pragma once
// The application framework as the program uses it: build an app from plugins, managed state, an
// invoke handler, a setup hook and listeners; run its event loop on the calling (main) thread.
//
// AppHandle and Window are cheap copyable handles usable from any thread. A caller off the main
// thread never waits for the main thread: emits and window changes are queued to it in order, and
// window queries are answered from the framework's model of the window.

#include "base/error.h"
#include "framework/authority.h"
#include "framework/context.h"
#include "framework/failure_sink.h"
#include "framework/geometry.h"
#include "framework/host.h"
#include "framework/json.h"
#include "framework/tray.h"
#include "os/process.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tovi::framework {

class AppCore;
class AppHandle;
class Plugin;

class Window {
public:
    std::string const& label() const;
    // The application the window belongs to.
    AppHandle app() const;

    std::expected<void, Error> show() const;
    // Shows the window as far as the program is concerned (visible, focusable) while the desktop
    // does not see it yet: its page draws and fits it, then a show() lets it be seen. A host may
    // let it be seen on its own after a while, so that a page that never says so is not lost.
    std::expected<void, Error> show_held() const;
    std::expected<void, Error> hide() const;
    std::expected<void, Error> set_focus() const;
    std::expected<void, Error> unminimize() const;
    std::expected<void, Error> minimize() const;
    std::expected<void, Error> maximize() const;
    std::expected<void, Error> unmaximize() const;
    // Maximizes or restores, whichever the window's current state calls for.
    std::expected<void, Error> toggle_maximize() const;
    // Meant for a press of the main mouse button (a page's drag region): the window follows the
    // pointer until the button is released.
    std::expected<void, Error> start_dragging() const;
    std::expected<void, Error> set_always_on_top(bool on) const;
    std::expected<void, Error> set_size(LogicalSize size) const;
    std::expected<void, Error> set_size(PhysicalSize size) const;
    std::expected<void, Error> set_position(PhysicalPosition position) const;
    std::expected<void, Error> center() const;
    std::expected<void, Error> set_ignore_cursor_events(bool ignore) const;
    // A window that is not focusable is never activated by a click or by being shown.
    std::expected<void, Error> set_focusable(bool focusable) const;
    std::expected<void, Error> eval(std::string script) const;
    // Any thread. Shows the dialog transient for this window; `done` runs once on the main thread
    // when the user closed it, with the default answer when the window is gone first.
    void show_dialog(DialogRequest request, std::function<void(DialogAnswer)> done) const;
    // Asks to close, as the close button does: the window's page (when it listens to
    // close_requested_event) or window-event listeners may prevent it.
    std::expected<void, Error> close() const;
    std::expected<void, Error> destroy() const;

    std::expected<bool, Error> is_visible() const;
    std::expected<bool, Error> is_focused() const;
    std::expected<bool, Error> is_minimized() const;
    std::expected<bool, Error> is_maximized() const;
    std::expected<bool, Error> is_always_on_top() const;
    std::expected<PhysicalPosition, Error> outer_position() const;
    std::expected<PhysicalSize, Error> outer_size() const;
    std::expected<double, Error> scale_factor() const;
    std::expected<std::optional<Monitor>, Error> current_monitor() const;
    std::expected<WindowState, Error> state() const;
    // The handle the operating system knows the window by; an error when the host has none.
    std::expected<std::uintptr_t, Error> native_handle() const;

private:
    friend class AppCore;
    Window(std::shared_ptr<AppCore> core, std::shared_ptr<WindowModel> model)
        : m_core(std::move(core)), m_model(std::move(model))
    {
    }
    std::expected<void, Error> change(WindowOp operation, std::function<void(WindowState&)> const& update) const;
    std::shared_ptr<AppCore> m_core;
    std::shared_ptr<WindowModel> m_model;
};

// The answer channel of one invoke. Answer once, from any thread; an invoke dropped unanswered is
// rejected, so no page waits forever.
class Responder {
public:
    using Send = std::function<void(OrderedJson envelope)>;
    explicit Responder(Send send) : m_send(std::make_shared<Send>(std::move(send))) {}
    Responder(Responder&&) noexcept = default;
    Responder& operator=(Responder&& other) noexcept;
    ~Responder();

    void resolve(OrderedJson value);
    void reject(OrderedJson error);  // the page's promise rejects with this value as it is

private:
    std::shared_ptr<Send> m_send;
};

struct Invoke;
using InvokeHandler = std::function<void(Invoke)>;

class WeakAppHandle;

class AppHandle {
public:
    // A handle that does not keep the application alive: for callbacks the application itself
    // stores (tray handlers, a recorder's emitter), which would otherwise keep it from ever ending.
    WeakAppHandle weak() const;

    template <class T>
    std::shared_ptr<T> state() const
    {
        return std::static_pointer_cast<T>(find_state(typeid(T)));
    }
    template <class P>
    P* plugin() const
    {
        for (auto* candidate : plugins())
            if (auto* found = dynamic_cast<P*>(candidate))
                return found;
        return nullptr;
    }
    // The plugins' wire names, in the order they were registered (and are started).
    std::vector<std::string_view> plugin_names() const;

    std::optional<Window> get_window(std::string_view label) const;
    // Main thread. Makes a configured window again, hidden, after it was destroyed: its route, size
    // and flags as configured. Refused while a window with that label exists or none is configured.
    std::expected<Window, Error> create_configured_window(std::string_view label) const;
    std::vector<Window> windows() const;

    // Delivered on the main thread, in the order of the calls.
    std::expected<void, Error> emit(std::string const& event, OrderedJson payload = nullptr) const;
    std::expected<void, Error> emit_to(std::string const& label, std::string const& event,
                                       OrderedJson payload = nullptr) const;
    void run_on_main_thread(std::function<void()> task) const;
    bool is_main_thread() const;
    // Main thread only: whether the page of `window` listens to `event` now.
    bool has_listener(std::string_view window, std::string_view event) const;

    std::vector<Monitor> available_monitors() const;
    std::optional<Monitor> primary_monitor() const;
    std::optional<PhysicalPosition> cursor_position() const;

    // Main thread only: the tray belongs to the event loop.
    std::expected<void, Error> create_tray(TrayConfig config) const;
    std::expected<void, Error> set_tray_menu(std::string const& id, Menu menu) const;
    std::expected<void, Error> set_tray_tooltip(std::string const& id, std::string const& tooltip) const;
    bool has_tray(std::string const& id) const;
    // Why no tray host shows the icon; none when it is shown.
    std::optional<std::string> tray_not_shown(std::string const& id) const;

    void exit(int code) const;
    // Ends the loop like exit(0), then starts the program again with the same arguments. Refused,
    // with the loop left running, when the program file is not known or the system says it cannot
    // start (os::Process::check_startable): a restart that cannot happen must not end the program.
    std::expected<void, Error> restart() const;
    // Says what failed the way the framework says it (the program's log). Any thread.
    void report_failure(std::string_view failure) const;

    std::vector<std::string> const& launch_args() const;
    Context const& context() const;
    // The program file, resolved once when the builder was given the process: where restart()
    // starts again and what an update replaces. Empty when it is not known.
    std::filesystem::path const& executable_path() const;

private:
    friend class AppCore;
    friend class App;
    friend class Channel;
    friend class Window;
    friend class WeakAppHandle;
    explicit AppHandle(std::shared_ptr<AppCore> core) : m_core(std::move(core)) {}
    std::shared_ptr<void> find_state(std::type_index type) const;
    std::vector<Plugin*> plugins() const;
    std::shared_ptr<AppCore> m_core;
};

class WeakAppHandle {
public:
    // The application, unless it has gone.
    std::optional<AppHandle> lock() const;

private:
    friend class AppHandle;
    explicit WeakAppHandle(std::weak_ptr<AppCore> core) : m_core(std::move(core)) {}
    std::weak_ptr<AppCore> m_core;
};

struct Invoke {
    AppHandle app;
    std::string window;  // the label of the web view that sent it, never what the page claims
    std::string command;
    Json args;
    Responder responder;
    std::optional<CommandScope> scope;  // plugin commands: what the authority lets this one reach

    // Whether the call's scope lets it reach `target` (a URL, a path, a window label). No scope
    // admits nothing, so a plugin that takes a target refuses it unless the grants name one.
    bool admits(std::string_view target) const { return scope_admits(scope, target); }

    void resolve(OrderedJson value) { responder.resolve(std::move(value)); }
    void reject(OrderedJson error) { responder.reject(std::move(error)); }
};

class Plugin {
public:
    virtual ~Plugin() = default;
    // The wire name: "plugin:<name>|<command>".
    virtual std::string_view name() const = 0;
    // Main thread, in registration order, before the windows exist and before setup. An exit code
    // ends the program there (a second instance does so).
    virtual std::optional<int> start(AppHandle const& /*app*/, Json const& /*config*/) { return std::nullopt; }
    // Main thread, after the exit event.
    virtual void stop() {}
    // Main thread: the page of `window` has just begun to listen to `event`.
    virtual void page_listens(AppHandle const& /*app*/, std::string_view /*window*/, std::string_view /*event*/) {}
    // Main thread. `command` is the part after "|". Admitted by the authority already.
    virtual void invoke(std::string_view command, Invoke call);
    // Main thread. The page of the window starts loading again or the window is gone: whatever the
    // page held from the plugin dies with it.
    virtual void page_gone(std::string_view /*label*/) {}
};

// Delivered instead of the close when the window's own page listens to it: the page then decides
// (the result card hides itself); window-event listeners hear of the request only without one.
inline constexpr char const* close_requested_event = "tovi://close-requested";

struct WindowEvent {
    // Created: a configured window made again after it was destroyed (create_configured_window).
    enum class Kind { CloseRequested, Destroyed, Created };
    explicit WindowEvent(Kind what) : kind(what) {}
    Kind kind;
    void prevent_close() { m_prevented = true; }
    bool close_prevented() const { return m_prevented; }

private:
    bool m_prevented = false;
};

enum class RunEvent { Ready, Exit };

using SetupHook = std::function<std::expected<void, Error>(AppHandle const&)>;
using WindowEventHandler = std::function<void(Window const&, WindowEvent&)>;
using RunEventHandler = std::function<void(AppHandle const&, RunEvent)>;

class App {
public:
    App(App&&) noexcept;
    App& operator=(App&&) noexcept;
    ~App();

    AppHandle handle() const;
    // Starts the plugins, creates the windows (hidden), runs `setup` at the first ready event and the
    // loop until exit. Raises RunEvent::Exit once, however the loop ends. Answers the exit code.
    int run(RunEventHandler on_run_event = {});

    // run() in its three steps, for a caller that pumps the host itself (the headless tests).
    // start: a value means the program ends now with that code (a second instance); otherwise the
    // ready event (setup, then RunEvent::Ready) is queued as the loop's first work.
    std::optional<int> start(RunEventHandler on_run_event = {});
    // Raises RunEvent::Exit (once), stops the plugins, restarts if asked; answers the exit code.
    int finish();

private:
    friend class Builder;
    explicit App(std::shared_ptr<AppCore> core);
    std::shared_ptr<AppCore> m_core;
};

class Builder {
public:
    Builder();
    ~Builder();

    Builder& plugin(std::unique_ptr<Plugin> plugin);
    // One state per type: a second one of the same type is refused (answers false).
    template <class T>
    bool manage(std::shared_ptr<T> state)
    {
        return manage_any(typeid(T), std::move(state));
    }
    Builder& invoke_handler(InvokeHandler handler);
    Builder& setup(SetupHook hook);
    Builder& on_window_event(WindowEventHandler handler);
    Builder& args(std::vector<std::string> launch_args);
    // This process: its program file is resolved here, once, and restart() starts that file in
    // place of the process after the loop ends. Without one, restart() only ends the loop.
    Builder& process(os::Process& process);
    Builder& failure_sink(FailureSink sink);

    std::expected<App, Error> build(Context context, std::unique_ptr<Host> host);

private:
    bool manage_any(std::type_index type, std::shared_ptr<void> state);
    std::shared_ptr<AppCore> m_core;  // the application being built
};

// {"ok": true, "value": ...} / {"ok": false, "error": ...}
OrderedJson ok_envelope(OrderedJson value);
OrderedJson error_envelope(OrderedJson error);

}  // namespace tovi::framework
