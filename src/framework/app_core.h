#pragma once
// The shared state behind App, AppHandle and Window. Internal to the framework.

#include "framework/app.h"
#include "framework/events.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace tovi::framework {

class AppCore final : public HostEvents, public std::enable_shared_from_this<AppCore> {
public:
    Context context;
    std::unique_ptr<Host> host;
    std::vector<std::unique_ptr<Plugin>> plugins;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states;
    InvokeHandler invoke_handler;
    SetupHook setup;
    std::vector<WindowEventHandler> window_event_handlers;
    std::vector<std::string> launch_args;
    os::Process* process = nullptr;    // none: restart() only ends the loop
    std::filesystem::path executable;  // resolved when the builder was given the process
    // Where the framework reports what failed inside it (a throwing handler, a window it could not
    // make); standard error unless the program passes its log.
    FailureSink report_failure = report_to_stderr;

    std::atomic<int> exit_code{0};
    std::atomic<bool> restart_requested{false};

    AppHandle handle() { return AppHandle{shared_from_this()}; }
    Window window_handle(std::shared_ptr<WindowModel> model) { return Window{shared_from_this(), std::move(model)}; }

    std::shared_ptr<WindowModel> find_window(std::string_view label) const;
    std::vector<std::shared_ptr<WindowModel>> all_windows() const;
    void add_window(std::shared_ptr<WindowModel> window);
    // Which load of its page the window shows now: a new number at each (re)load, none once the
    // window is gone. Any thread.
    std::optional<std::uint64_t> page_load(std::string_view label) const;

    // Any thread: runs `task` on the main thread while the app still exists.
    void post(std::function<void(AppCore&)> task);

    // Main thread.
    void apply(std::string const& label, WindowOp const& operation);
    void deliver(std::string const& event, std::optional<std::string> const& to, OrderedJson const& payload);
    void destroy_window(std::string const& label);
    bool has_listener(std::string_view window, std::string_view event) const
    {
        return m_events.has_listener(window, event);
    }
    std::expected<std::shared_ptr<WindowModel>, Error> create_configured_window(std::string_view label);
    std::optional<int> start(RunEventHandler on_run_event);
    int finish();
    // Whether the program file can be started again; asked before the loop ends for a restart.
    std::expected<void, Error> check_restart() const;
    // After the loop, when restart() was asked: the program file in place of this process.
    void restart_in_place();
    // Stops the plugins once (their threads hold the app, so nothing else would end them).
    void stop_plugins();

    // HostEvents
    void page_invoke(std::string const& label, PageOrigin origin, std::string const& command, Json args,
                     ReplyId reply) override;
    void page_loading(std::string const& label) override;
    void close_requested(std::string const& label) override;

private:
    void invoke_event_plugin(std::string_view command, Invoke call);
    void raise_window_event(std::shared_ptr<WindowModel> const& window, WindowEvent& event);
    // Delivers `event` to the listeners that live in the window `label`; answers how many got it.
    std::size_t deliver_within(std::string const& label, std::string const& event, OrderedJson const& payload);
    std::shared_ptr<WindowModel> new_window_model(WindowConfig const& config) const;

    mutable std::mutex m_windows_mutex;
    std::vector<std::shared_ptr<WindowModel>> m_windows;
    std::map<std::string, std::uint64_t, std::less<>> m_page_loads;
    std::uint64_t m_next_page_load = 1;
    EventRegistry m_events;  // main thread only
    RunEventHandler m_on_run_event;
    bool m_started = false;
    bool m_finished = false;
    bool m_plugins_stopped = false;

    void raise(RunEvent event);
};

}  // namespace tovi::framework
