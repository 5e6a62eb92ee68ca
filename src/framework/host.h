#pragma once
// The seam between the framework and a windowing system. The framework decides (geometry, routing,
// events); a host only carries out: the gtk host with GTK and WebKitGTK, the headless host as models
// the tests inspect. The framework calls the host on the main thread, except where marked.

#include "base/error.h"
#include "framework/context.h"
#include "framework/dialog.h"
#include "framework/geometry.h"
#include "framework/json.h"
#include "framework/tray.h"
#include "framework/window_model.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovi::framework {

// Identifies one pending page invoke; the host maps it back to its reply channel.
using ReplyId = std::uint64_t;

namespace op {
// `held`: the window is mapped but shows no more than a pixel until the next show that is not
// held, so that its page can draw (and fit it) first. A hidden page's web view does not draw.
struct Show {
    bool held = false;
};
struct Hide {};
struct SetFocus {};
struct Unminimize {};
struct Minimize {};
struct Maximize {};
struct Unmaximize {};
// Moves the window with the pointer, as a press on a title bar does (the page's drag region).
struct StartDragging {};
struct SetAlwaysOnTop {
    bool on;
};
struct SetSize {
    PhysicalSize size;
};
struct SetPosition {
    PhysicalPosition position;
};
struct SetIgnoreCursorEvents {
    bool ignore;
};
struct SetFocusable {
    bool focusable;
};
struct Eval {
    std::string script;
};
struct Destroy {};
}  // namespace op

using WindowOp = std::variant<op::Show, op::Hide, op::SetFocus, op::Unminimize, op::Minimize, op::Maximize,
                              op::Unmaximize, op::StartDragging, op::SetAlwaysOnTop, op::SetSize, op::SetPosition,
                              op::SetIgnoreCursorEvents, op::SetFocusable, op::Eval, op::Destroy>;

// "show", "set_size 280x80", "eval <script>": what the headless host records and tests compare.
std::string describe(WindowOp const& operation);

// What a host reports to the framework, always on the main thread.
class HostEvents {
public:
    virtual ~HostEvents() = default;
    // A page asked for `command`. `label` is the label of the web view the message came from;
    // `origin` says whether that web view shows the application's own origin.
    virtual void page_invoke(std::string const& label, PageOrigin origin, std::string const& command, Json args,
                             ReplyId reply) = 0;
    // The page of the window starts loading (first load or reload): its listeners are gone.
    virtual void page_loading(std::string const& label) = 0;
    // The user (or the window manager) asks to close the window; the framework decides.
    virtual void close_requested(std::string const& label) = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // Any thread. Runs `task` on the main thread, after the tasks posted before it. Never blocks.
    virtual void post(std::function<void()> task) = 0;
    virtual bool is_main_thread() const = 0;
    // Any thread. The monitors, primary first; answered without the main thread.
    virtual std::vector<Monitor> monitors() const = 0;
    virtual std::optional<PhysicalPosition> cursor_position() const = 0;

    // Before anything else: who to report to, and the context the app was built with.
    virtual void attach(HostEvents& events, Context const& context) = 0;
    // Runs the event loop on the calling thread until quit().
    virtual void run() = 0;
    virtual void quit() = 0;

    virtual std::expected<void, Error> create_window(std::shared_ptr<WindowModel> const& window) = 0;
    virtual void apply(std::string const& label, WindowOp const& operation) = 0;
    // Answers a page invoke with its envelope {ok, value|error}.
    virtual void answer(std::string const& label, ReplyId reply, OrderedJson const& envelope) = 0;
    // Calls the page's registered callback `handler` with `message`: an event ({event, id, payload})
    // or what a plugin sent on a channel.
    virtual void deliver(std::string const& label, std::uint32_t handler, OrderedJson const& message) = 0;
    // Shows a dialog transient for the window and calls `done` once, on the main thread, when the
    // user has closed it. When the window is destroyed first, the host closes the dialog and
    // answers the default (nothing chosen).
    virtual void show_dialog(std::string const& label, DialogRequest request,
                             std::function<void(DialogAnswer)> done) = 0;

    virtual std::expected<void, Error> create_tray(TrayConfig config) = 0;
    virtual std::expected<void, Error> set_tray_menu(std::string const& id, Menu menu) = 0;
    virtual std::expected<void, Error> set_tray_tooltip(std::string const& id, std::string const& tooltip) = 0;
    virtual bool has_tray(std::string const& id) const = 0;
    // Why nothing on the desktop shows the tray icon `id` (no tray host runs); none when something
    // shows it or the host cannot tell.
    virtual std::optional<std::string> tray_not_shown(std::string const& /*id*/) const { return std::nullopt; }
    // Any thread. The windowing system's handle of the window (what the operating-system layer
    // calls a window handle), when the host has one to give.
    virtual std::optional<std::uintptr_t> native_handle(std::string const& /*label*/) const { return std::nullopt; }
};

}  // namespace tovi::framework
