#pragma once
// A host without a display, for the native tests. Windows are the framework's models plus what the
// host was asked to do with them; each window has a fake page that invokes commands and listens to
// events through the same routing as a real page. Monitors and the cursor are set by the test.
//
// The thread that creates the host is the main thread. Nothing runs by itself: queued main-thread
// work runs when the test pumps (run_until_idle, wait_and_run) or inside run().

#include "framework/host.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace tovi::framework::headless {

struct ReceivedEvent {
    std::string event;
    OrderedJson message;  // {event, id, payload}
};

class HeadlessHost;

// The page of one window, as a test drives it.
class Page {
public:
    using Listener = std::function<void(OrderedJson const& message)>;

    // Sends the invoke, runs the main thread until idle and answers the envelope (none if the
    // command has not answered yet).
    std::optional<OrderedJson> invoke(std::string const& command, Json args = Json::object());
    // Sends the invoke and answers its reply id; the envelope arrives later (answer()).
    ReplyId invoke_later(std::string const& command, Json args = Json::object());
    std::optional<OrderedJson> answer(ReplyId reply) const;

    // A callback the native side can call, as the bridge's registerCallback makes one (for a
    // channel argument {"__channel": id}); answers its id.
    std::uint32_t register_callback(Listener listener);
    // "plugin:event|listen" with a fresh handler; answers the listen envelope.
    std::optional<OrderedJson> listen(std::string const& event, Listener listener, Json target = {{"kind", "Any"}});
    // The page reloads: its handlers and listeners are gone, callback ids start again at 1, and it
    // shows the application again.
    void reload();
    // The web view was led to a page from elsewhere: its invokes come from that origin.
    void navigate_away() { m_origin = PageOrigin::Foreign; }

    std::vector<ReceivedEvent> const& received() const { return m_received; }
    std::vector<std::string> const& scripts() const { return m_scripts; }
    std::vector<std::string> const& operations() const { return m_operations; }
    // Whether the window is on screen, as a windowing system would have it after the operations.
    bool shown() const { return m_shown; }

private:
    friend class HeadlessHost;
    Page(HeadlessHost& host, std::string label) : m_host(&host), m_label(std::move(label)) {}
    HeadlessHost* m_host;
    std::string m_label;
    std::map<std::uint32_t, Listener> m_handlers;
    std::uint32_t m_next_handler = 1;
    std::map<ReplyId, OrderedJson> m_answers;
    std::vector<ReceivedEvent> m_received;
    std::vector<std::string> m_scripts;
    std::vector<std::string> m_operations;
    bool m_destroyed = false;
    bool m_shown = false;
    PageOrigin m_origin = PageOrigin::App;
};

struct ShownDialog {
    std::string window;
    DialogRequest request;
};

struct TrayModel {
    TrayConfig config;
};

// What a dialog nobody scripted does besides answering the default; the test fixtures fail the
// running test with it (fail_unscripted_dialog).
using UnscriptedDialog = std::function<void(std::string const& title)>;

class HeadlessHost final : public Host {
public:
    explicit HeadlessHost(UnscriptedDialog unscripted_dialog = {});

    // ---- test controls (main thread unless noted)
    std::size_t run_until_idle();
    // Waits (real time, at most `limit`) until main-thread work is queued, then runs until idle.
    // Answers whether anything ran.
    bool wait_and_run(std::chrono::milliseconds limit = std::chrono::seconds(5));
    Page& page(std::string const& label);
    bool has_window(std::string const& label) const;
    // The close button of the window.
    void request_close(std::string const& label);
    void set_monitors(std::vector<Monitor> monitors);           // any thread
    void set_cursor(std::optional<PhysicalPosition> position);  // any thread
    // The handle a window answers as its native one (a simulated desktop's window, say).
    void set_native_handle(std::string const& label, std::uintptr_t handle);  // any thread
    TrayModel const* tray(std::string const& id) const;
    // Chooses a menu entry as the user would: disabled or missing entries answer false.
    bool click_menu(std::string const& tray_id, std::string const& menu_id);
    bool click_icon(std::string const& tray_id, TrayIconEvent const& event);
    // A desktop without a tray host: trays are still created, and report this reason.
    void set_no_tray_host(std::optional<std::string> reason) { m_no_tray_host = std::move(reason); }
    // The user's answer to the next dialog shown, in the order scripted; none leaves that dialog
    // open until answer_open_dialog() or until its window goes. A dialog nobody scripted goes to the
    // host's UnscriptedDialog with its title and answers the default.
    void script_dialog(std::optional<DialogAnswer> answer);
    // Closes the oldest open dialog with `answer`; false when none is open.
    bool answer_open_dialog(DialogAnswer answer);
    std::vector<ShownDialog> const& shown_dialogs() const { return m_dialogs; }

    // ---- Host
    void post(std::function<void()> task) override;
    bool is_main_thread() const override { return std::this_thread::get_id() == m_main_thread; }
    std::vector<Monitor> monitors() const override;
    std::optional<PhysicalPosition> cursor_position() const override;
    void attach(HostEvents& events, Context const&) override { m_events = &events; }
    void run() override;
    void quit() override;
    std::expected<void, Error> create_window(std::shared_ptr<WindowModel> const& window) override;
    void apply(std::string const& label, WindowOp const& operation) override;
    void answer(std::string const& label, ReplyId reply, OrderedJson const& envelope) override;
    void deliver(std::string const& label, std::uint32_t handler, OrderedJson const& message) override;
    void show_dialog(std::string const& label, DialogRequest request, std::function<void(DialogAnswer)> done) override;
    std::expected<void, Error> create_tray(TrayConfig config) override;
    std::expected<void, Error> set_tray_menu(std::string const& id, Menu menu) override;
    std::expected<void, Error> set_tray_tooltip(std::string const& id, std::string const& tooltip) override;
    bool has_tray(std::string const& id) const override { return m_trays.contains(id); }
    std::optional<std::string> tray_not_shown(std::string const& id) const override
    {
        return m_trays.contains(id) ? m_no_tray_host : std::nullopt;
    }
    std::optional<std::uintptr_t> native_handle(std::string const& label) const override;
    // Whether quit() was asked since the loop last ended.
    bool quit_requested() const;

private:
    friend class Page;
    ReplyId send_invoke(std::string const& label, PageOrigin origin, std::string const& command, Json args);

    std::thread::id const m_main_thread;
    UnscriptedDialog const m_unscripted_dialog;
    HostEvents* m_events = nullptr;

    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
    bool m_quit = false;
    std::vector<Monitor> m_monitors;
    std::optional<PhysicalPosition> m_cursor;
    std::map<std::string, std::uintptr_t, std::less<>> m_native_handles;

    std::map<std::string, Page, std::less<>> m_pages;  // main thread
    std::map<std::string, TrayModel, std::less<>> m_trays;
    std::optional<std::string> m_no_tray_host;
    std::vector<ShownDialog> m_dialogs;
    std::deque<std::optional<DialogAnswer>> m_scripted_dialogs;
    struct OpenDialog {
        std::string window;
        std::function<void(DialogAnswer)> done;
    };
    std::deque<OpenDialog> m_open_dialogs;
    ReplyId m_next_reply = 1;
};

// A 1920x1080 monitor at scale 1 at the origin, the default of a fresh host.
Monitor default_monitor();

}  // namespace tovi::framework::headless
