#include "framework/app_core.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace tovi::framework {

namespace {

Error window_gone(std::string_view label) { return Error{fmt::format("window \"{}\" no longer exists", label)}; }

double scale_of(WindowState const& state, std::vector<Monitor> const& monitors)
{
    if (auto monitor = monitor_of(state.position, state.size, monitors))
        return monitor->scale_factor;
    return monitors.empty() ? 1.0 : monitors.front().scale_factor;
}

PhysicalSize at_least_min(PhysicalSize size, WindowConfig const& config, double scale)
{
    if (!config.min_size)
        return size;
    auto const min = to_physical(*config.min_size, scale);
    return {std::max(size.width, min.width), std::max(size.height, min.height)};
}

template <class Read>
auto from_state(std::expected<WindowState, Error> const& state, Read read)
    -> std::expected<std::invoke_result_t<Read, WindowState const&>, Error>
{
    if (!state)
        return std::unexpected(state.error());
    return read(*state);
}

}  // namespace

OrderedJson ok_envelope(OrderedJson value)
{
    OrderedJson envelope;
    envelope["ok"] = true;
    envelope["value"] = std::move(value);
    return envelope;
}

OrderedJson error_envelope(OrderedJson error)
{
    OrderedJson envelope;
    envelope["ok"] = false;
    envelope["error"] = std::move(error);
    return envelope;
}

// ---- Responder ---------------------------------------------------------------------------------

Responder::~Responder()
{
    if (m_send)
        reject("the command ended without an answer");
}

Responder& Responder::operator=(Responder&& other) noexcept
{
    if (this != &other) {
        if (m_send)
            reject("the command ended without an answer");
        m_send = std::exchange(other.m_send, nullptr);
    }
    return *this;
}

void Responder::resolve(OrderedJson value)
{
    if (auto send = std::exchange(m_send, nullptr))
        (*send)(ok_envelope(std::move(value)));
}

void Responder::reject(OrderedJson error)
{
    if (auto send = std::exchange(m_send, nullptr))
        (*send)(error_envelope(std::move(error)));
}

void Plugin::invoke(std::string_view command, Invoke call)
{
    call.reject(fmt::format("command {} not found", command));
}

// ---- Window ------------------------------------------------------------------------------------

std::string const& Window::label() const { return m_model->label(); }

std::expected<void, Error> Window::change(WindowOp operation, std::function<void(WindowState&)> const& update) const
{
    if (m_model->state().destroyed)
        return std::unexpected(window_gone(label()));
    if (update)
        m_model->update(update);
    m_core->post([label = label(), operation = std::move(operation)](AppCore& core) { core.apply(label, operation); });
    return {};
}

std::expected<void, Error> Window::show() const
{
    return change(op::Show{}, [](WindowState& s) {
        s.visible = true;
        s.held = false;
        s.minimized = false;
    });
}

std::expected<void, Error> Window::show_held() const
{
    return change(op::Show{.held = true}, [](WindowState& s) {
        s.held = s.held || !s.visible;  // a window the user sees already stays seen
        s.visible = true;
        s.minimized = false;
    });
}

std::expected<void, Error> Window::hide() const
{
    return change(op::Hide{}, [](WindowState& s) {
        s.visible = false;
        s.held = false;
        s.focused = false;
    });
}

std::expected<void, Error> Window::set_focus() const
{
    // Focus never shows a window; a hidden one stays hidden and unfocused.
    return change(op::SetFocus{}, [](WindowState& s) { s.focused = s.focusable && s.visible; });
}

std::expected<void, Error> Window::unminimize() const
{
    return change(op::Unminimize{}, [](WindowState& s) { s.minimized = false; });
}

std::expected<void, Error> Window::minimize() const
{
    return change(op::Minimize{}, [](WindowState& s) {
        s.minimized = true;
        s.focused = false;
    });
}

std::expected<void, Error> Window::maximize() const
{
    return change(op::Maximize{}, [](WindowState& s) { s.maximized = true; });
}

std::expected<void, Error> Window::unmaximize() const
{
    return change(op::Unmaximize{}, [](WindowState& s) { s.maximized = false; });
}

std::expected<void, Error> Window::toggle_maximize() const
{
    auto const maximized = is_maximized();
    if (!maximized)
        return std::unexpected(maximized.error());
    return *maximized ? unmaximize() : maximize();
}

std::expected<void, Error> Window::start_dragging() const { return change(op::StartDragging{}, {}); }

std::expected<void, Error> Window::set_always_on_top(bool on) const
{
    return change(op::SetAlwaysOnTop{on}, [on](WindowState& s) { s.always_on_top = on; });
}

std::expected<void, Error> Window::set_size(LogicalSize size) const
{
    auto const scale = scale_factor();
    if (!scale)
        return std::unexpected(scale.error());
    return set_size(to_physical(size, *scale));
}

std::expected<void, Error> Window::set_size(PhysicalSize size) const
{
    auto const scale = scale_factor();
    if (!scale)
        return std::unexpected(scale.error());
    auto const clamped = at_least_min(size, m_model->config(), *scale);
    return change(op::SetSize{clamped}, [clamped](WindowState& s) { s.size = clamped; });
}

std::expected<void, Error> Window::set_position(PhysicalPosition position) const
{
    return change(op::SetPosition{position}, [position](WindowState& s) { s.position = position; });
}

std::expected<void, Error> Window::center() const
{
    auto const monitor = current_monitor();
    if (!monitor)
        return std::unexpected(monitor.error());
    if (!*monitor)
        return std::unexpected(Error{"no monitor to centre the window on"});
    return set_position(centred_on(**monitor, m_model->state().size));
}

std::expected<void, Error> Window::set_ignore_cursor_events(bool ignore) const
{
    return change(op::SetIgnoreCursorEvents{ignore}, [ignore](WindowState& s) { s.ignore_cursor_events = ignore; });
}

std::expected<void, Error> Window::set_focusable(bool focusable) const
{
    return change(op::SetFocusable{focusable}, [focusable](WindowState& s) {
        s.focusable = focusable;
        s.focused = s.focused && focusable;
    });
}

std::expected<void, Error> Window::eval(std::string script) const { return change(op::Eval{std::move(script)}, {}); }

void Window::show_dialog(DialogRequest request, std::function<void(DialogAnswer)> done) const
{
    m_core->post([label = label(), request = std::move(request), done = std::move(done)](AppCore& core) mutable {
        if (!core.find_window(label))
            return done(DialogAnswer{});
        // Hosts answer once; the guard keeps a second answer from reaching the caller all the same.
        auto answered = std::make_shared<bool>(false);
        core.host->show_dialog(label, std::move(request), [answered, done = std::move(done)](DialogAnswer answer) {
            if (!std::exchange(*answered, true))
                done(std::move(answer));
        });
    });
}

std::expected<void, Error> Window::close() const
{
    if (m_model->state().destroyed)
        return std::unexpected(window_gone(label()));
    m_core->post([label = label()](AppCore& core) { core.close_requested(label); });
    return {};
}

std::expected<void, Error> Window::destroy() const
{
    if (m_model->state().destroyed)
        return std::unexpected(window_gone(label()));
    m_core->post([label = label()](AppCore& core) { core.destroy_window(label); });
    return {};
}

std::expected<WindowState, Error> Window::state() const
{
    auto state = m_model->state();
    if (state.destroyed)
        return std::unexpected(window_gone(label()));
    return state;
}

std::expected<std::uintptr_t, Error> Window::native_handle() const
{
    if (m_model->state().destroyed)
        return std::unexpected(window_gone(label()));
    if (auto handle = m_core->host->native_handle(label()))
        return *handle;
    return std::unexpected(Error("the window has no native handle"));
}

std::expected<bool, Error> Window::is_visible() const
{
    return from_state(state(), [](WindowState const& s) { return s.visible; });
}

std::expected<bool, Error> Window::is_focused() const
{
    return from_state(state(), [](WindowState const& s) { return s.focused; });
}

std::expected<bool, Error> Window::is_minimized() const
{
    return from_state(state(), [](WindowState const& s) { return s.minimized; });
}

std::expected<bool, Error> Window::is_maximized() const
{
    return from_state(state(), [](WindowState const& s) { return s.maximized; });
}

std::expected<bool, Error> Window::is_always_on_top() const
{
    return from_state(state(), [](WindowState const& s) { return s.always_on_top; });
}

std::expected<PhysicalPosition, Error> Window::outer_position() const
{
    return from_state(state(), [](WindowState const& s) { return s.position; });
}

std::expected<PhysicalSize, Error> Window::outer_size() const
{
    return from_state(state(), [](WindowState const& s) { return s.size; });
}

std::expected<double, Error> Window::scale_factor() const
{
    auto const monitors = m_core->host->monitors();
    return from_state(state(), [&](WindowState const& s) { return scale_of(s, monitors); });
}

std::expected<std::optional<Monitor>, Error> Window::current_monitor() const
{
    auto const monitors = m_core->host->monitors();
    return from_state(state(), [&](WindowState const& s) { return monitor_of(s.position, s.size, monitors); });
}

// ---- AppHandle ---------------------------------------------------------------------------------

std::optional<Window> AppHandle::get_window(std::string_view label) const
{
    if (auto model = m_core->find_window(label))
        return m_core->window_handle(std::move(model));
    return std::nullopt;
}

std::expected<Window, Error> AppHandle::create_configured_window(std::string_view label) const
{
    if (!is_main_thread())
        return std::unexpected(Error{"windows are created on the main thread"});
    auto model = m_core->create_configured_window(label);
    if (!model)
        return std::unexpected(model.error());
    return m_core->window_handle(std::move(*model));
}

std::vector<Window> AppHandle::windows() const
{
    std::vector<Window> result;
    for (auto& model : m_core->all_windows())
        result.push_back(m_core->window_handle(std::move(model)));
    return result;
}

std::expected<void, Error> AppHandle::emit(std::string const& event, OrderedJson payload) const
{
    if (!is_valid_event_name(event))
        return std::unexpected(Error{fmt::format("invalid event name \"{}\"", event)});
    m_core->post([event, payload = std::move(payload)](AppCore& core) { core.deliver(event, std::nullopt, payload); });
    return {};
}

std::expected<void, Error> AppHandle::emit_to(std::string const& label, std::string const& event,
                                              OrderedJson payload) const
{
    if (!is_valid_event_name(event))
        return std::unexpected(Error{fmt::format("invalid event name \"{}\"", event)});
    m_core->post([label, event, payload = std::move(payload)](AppCore& core) { core.deliver(event, label, payload); });
    return {};
}

void AppHandle::run_on_main_thread(std::function<void()> task) const
{
    m_core->host->post([task = std::move(task), report = m_core->report_failure] {
        try {
            task();
        } catch (std::exception const& failure) {
            report(fmt::format("a main-thread task failed: {}", failure.what()));
        }
    });
}

bool AppHandle::has_listener(std::string_view window, std::string_view event) const
{
    return m_core->has_listener(window, event);
}

bool AppHandle::is_main_thread() const { return m_core->host->is_main_thread(); }

std::vector<Monitor> AppHandle::available_monitors() const { return m_core->host->monitors(); }

std::optional<Monitor> AppHandle::primary_monitor() const
{
    auto monitors = m_core->host->monitors();
    if (monitors.empty())
        return std::nullopt;
    return monitors.front();
}

std::optional<PhysicalPosition> AppHandle::cursor_position() const { return m_core->host->cursor_position(); }

namespace {
Error off_main_thread() { return Error{"tray operations must run on the main thread"}; }
}  // namespace

std::expected<void, Error> AppHandle::create_tray(TrayConfig config) const
{
    if (!is_main_thread())
        return std::unexpected(off_main_thread());
    return m_core->host->create_tray(std::move(config));
}

std::expected<void, Error> AppHandle::set_tray_menu(std::string const& id, Menu menu) const
{
    if (!is_main_thread())
        return std::unexpected(off_main_thread());
    return m_core->host->set_tray_menu(id, std::move(menu));
}

std::expected<void, Error> AppHandle::set_tray_tooltip(std::string const& id, std::string const& tooltip) const
{
    if (!is_main_thread())
        return std::unexpected(off_main_thread());
    return m_core->host->set_tray_tooltip(id, tooltip);
}

bool AppHandle::has_tray(std::string const& id) const { return is_main_thread() && m_core->host->has_tray(id); }

std::optional<std::string> AppHandle::tray_not_shown(std::string const& id) const
{
    if (!is_main_thread())
        return "the tray is asked about off the main thread";
    return m_core->host->tray_not_shown(id);
}

void AppHandle::exit(int code) const
{
    m_core->exit_code = code;
    m_core->post([](AppCore& core) { core.host->quit(); });
}

std::expected<void, Error> AppHandle::restart() const
{
    if (auto const startable = m_core->check_restart(); !startable)
        return startable;
    m_core->restart_requested = true;
    exit(0);
    return {};
}

std::vector<std::string> const& AppHandle::launch_args() const { return m_core->launch_args; }
Context const& AppHandle::context() const { return m_core->context; }
std::filesystem::path const& AppHandle::executable_path() const { return m_core->executable; }

void AppHandle::report_failure(std::string_view failure) const { m_core->report_failure(failure); }

std::shared_ptr<void> AppHandle::find_state(std::type_index type) const
{
    auto const found = m_core->states.find(type);
    return found == m_core->states.end() ? nullptr : found->second;
}

std::vector<std::string_view> AppHandle::plugin_names() const
{
    std::vector<std::string_view> names;
    for (auto* plugin : plugins())
        names.push_back(plugin->name());
    return names;
}

std::vector<Plugin*> AppHandle::plugins() const
{
    std::vector<Plugin*> result;
    for (auto const& plugin : m_core->plugins)
        result.push_back(plugin.get());
    return result;
}

// ---- AppCore -----------------------------------------------------------------------------------

std::shared_ptr<WindowModel> AppCore::find_window(std::string_view label) const
{
    std::lock_guard lock(m_windows_mutex);
    for (auto const& window : m_windows)
        if (window->label() == label)
            return window;
    return nullptr;
}

std::vector<std::shared_ptr<WindowModel>> AppCore::all_windows() const
{
    std::lock_guard lock(m_windows_mutex);
    return m_windows;
}

void AppCore::add_window(std::shared_ptr<WindowModel> window)
{
    std::lock_guard lock(m_windows_mutex);
    m_page_loads[window->label()] = m_next_page_load++;
    m_windows.push_back(std::move(window));
}

std::optional<std::uint64_t> AppCore::page_load(std::string_view label) const
{
    std::lock_guard lock(m_windows_mutex);
    auto const found = m_page_loads.find(label);
    if (found == m_page_loads.end())
        return std::nullopt;
    return found->second;
}

void AppCore::apply(std::string const& label, WindowOp const& operation)
{
    if (find_window(label))
        host->apply(label, operation);
}

namespace {

OrderedJson event_message(std::string const& event, Delivery const& delivery, OrderedJson const& payload)
{
    OrderedJson message;
    message["event"] = event;
    message["id"] = delivery.event_id;
    message["payload"] = payload;
    return message;
}

}  // namespace

void AppCore::deliver(std::string const& event, std::optional<std::string> const& to, OrderedJson const& payload)
{
    for (auto const& delivery : m_events.deliveries(event, to))
        host->deliver(delivery.window, delivery.handler, event_message(event, delivery, payload));
}

std::size_t AppCore::deliver_within(std::string const& label, std::string const& event, OrderedJson const& payload)
{
    std::size_t delivered = 0;
    for (auto const& delivery : m_events.deliveries(event, label)) {
        if (delivery.window != label)
            continue;
        host->deliver(delivery.window, delivery.handler, event_message(event, delivery, payload));
        ++delivered;
    }
    return delivered;
}

void AppCore::raise_window_event(std::shared_ptr<WindowModel> const& window, WindowEvent& event)
{
    auto const handle = window_handle(window);
    for (auto const& handler : window_event_handlers) {
        try {
            handler(handle, event);
        } catch (std::exception const& failure) {
            report_failure(fmt::format("a window-event listener failed: {}", failure.what()));
        }
    }
}

void AppCore::close_requested(std::string const& label)
{
    auto window = find_window(label);
    if (!window)
        return;
    if (deliver_within(label, close_requested_event, nullptr) > 0)
        return;
    WindowEvent event{WindowEvent::Kind::CloseRequested};
    raise_window_event(window, event);
    if (!event.close_prevented())
        destroy_window(label);
}

std::shared_ptr<WindowModel> AppCore::new_window_model(WindowConfig const& config) const
{
    auto const monitors = host->monitors();
    auto const primary = monitors.empty() ? Monitor{} : monitors.front();
    WindowState initial;
    initial.always_on_top = config.always_on_top;
    initial.size = at_least_min(to_physical(config.size, primary.scale_factor), config, primary.scale_factor);
    initial.position = config.center ? centred_on(primary, initial.size) : primary.position;
    return std::make_shared<WindowModel>(config, initial);
}

std::expected<std::shared_ptr<WindowModel>, Error> AppCore::create_configured_window(std::string_view label)
{
    if (find_window(label))
        return std::unexpected(Error{fmt::format("window \"{}\" already exists", label)});
    auto const config = std::ranges::find(context.windows, label, &WindowConfig::label);
    if (config == context.windows.end())
        return std::unexpected(Error{fmt::format("no window \"{}\" is configured", label)});
    auto model = new_window_model(*config);
    if (auto created = host->create_window(model); !created)
        return std::unexpected(created.error());
    add_window(model);
    WindowEvent event{WindowEvent::Kind::Created};
    raise_window_event(model, event);
    return model;
}

void AppCore::destroy_window(std::string const& label)
{
    auto window = find_window(label);
    if (!window)
        return;
    window->update([](WindowState& s) {
        s.destroyed = true;
        s.visible = false;
        s.focused = false;
    });
    {
        std::lock_guard lock(m_windows_mutex);
        std::erase(m_windows, window);
        m_page_loads.erase(label);
    }
    m_events.drop_window(label);
    for (auto const& plugin : plugins)
        plugin->page_gone(label);
    host->apply(label, op::Destroy{});
    WindowEvent event{WindowEvent::Kind::Destroyed};
    raise_window_event(window, event);
}

void AppCore::page_loading(std::string const& label)
{
    m_events.drop_window(label);
    for (auto const& plugin : plugins)
        plugin->page_gone(label);
    std::lock_guard lock(m_windows_mutex);
    if (auto found = m_page_loads.find(label); found != m_page_loads.end())
        found->second = m_next_page_load++;
}

void AppCore::page_invoke(std::string const& label, PageOrigin origin, std::string const& command, Json args,
                          ReplyId reply)
{
    Invoke call{handle(),
                label,
                command,
                std::move(args),
                Responder{[weak = weak_from_this(), label, reply](OrderedJson envelope) {
                    if (auto core = weak.lock())
                        core->post([label, reply, envelope = std::move(envelope)](AppCore& owner) {
                            owner.host->answer(label, reply, envelope);
                        });
                }},
                std::nullopt};
    try {
        auto const bar = command.find('|');
        if (command.starts_with("plugin:") && bar == std::string::npos)
            return call.reject(fmt::format("command {} not found", command));
        auto scope = context.authority.check(command, label, origin);
        if (!scope)
            return call.reject(scope.error().text());
        if (!command.starts_with("plugin:")) {
            if (!invoke_handler)
                return call.reject(fmt::format("command {} not found", command));
            return invoke_handler(std::move(call));
        }
        auto const plugin_name = std::string_view{command}.substr(7, bar - 7);
        auto const plugin_command = std::string_view{command}.substr(bar + 1);
        call.scope = std::move(*scope);

        if (plugin_name == "event")
            return invoke_event_plugin(plugin_command, std::move(call));
        for (auto const& plugin : plugins)
            if (plugin->name() == plugin_name)
                return plugin->invoke(plugin_command, std::move(call));
        call.reject(fmt::format("plugin {} not found", plugin_name));
    } catch (std::exception const& failure) {
        // The call was moved into a handler that threw; its responder answers when destroyed.
        report_failure(fmt::format("command {} failed: {}", command, failure.what()));
    }
}

void AppCore::invoke_event_plugin(std::string_view command, Invoke call)
{
    auto const& args = call.args;
    auto const text = [&](char const* key) -> std::optional<std::string> {
        if (args.is_object() && args.contains(key) && args[key].is_string())
            return args[key].get<std::string>();
        return std::nullopt;
    };
    auto const event = text("event");
    if (!event || !is_valid_event_name(*event))
        return call.reject("invalid event name");

    if (command == "listen") {
        if (!args.contains("handler") || !args["handler"].is_number_unsigned())
            return call.reject("invalid handler");
        auto target = parse_event_target(args.value("target", Json{}));
        if (!target)
            return call.reject(target.error().text());
        auto const id = m_events.listen(call.window, *event, std::move(*target), args["handler"].get<std::uint32_t>());
        call.resolve(id);
        for (auto const& plugin : plugins)
            plugin->page_listens(call.app, call.window, *event);
        return;
    }
    if (command == "unlisten") {
        if (!args.contains("eventId") || !args["eventId"].is_number_unsigned())
            return call.reject("invalid event id");
        m_events.unlisten(call.window, *event, args["eventId"].get<std::uint32_t>());
        return call.resolve(nullptr);
    }
    auto const payload = OrderedJson(args.value("payload", Json{}));
    if (command == "emit") {
        deliver(*event, std::nullopt, payload);
        return call.resolve(nullptr);
    }
    if (command == "emit_to") {
        auto target = parse_event_target(args.value("target", Json{}));
        if (!target)
            return call.reject(target.error().text());
        if (target->kind == EventTarget::Kind::Any)
            deliver(*event, std::nullopt, payload);
        else
            deliver(*event, target->label, payload);
        return call.resolve(nullptr);
    }
    call.reject(fmt::format("command {} not found", command));
}

void AppCore::post(std::function<void(AppCore&)> task)
{
    // Queued work holds the core weakly: the core owns the host, which owns the queue.
    host->post([weak = weak_from_this(), task = std::move(task)] {
        if (auto core = weak.lock())
            task(*core);
    });
}

void AppCore::raise(RunEvent event)
{
    if (!m_on_run_event)
        return;
    try {
        m_on_run_event(handle(), event);
    } catch (std::exception const& failure) {
        report_failure(fmt::format("the run-event callback failed: {}", failure.what()));
    }
}

std::optional<int> AppCore::start(RunEventHandler on_run_event)
{
    if (std::exchange(m_started, true))
        return std::nullopt;
    m_on_run_event = std::move(on_run_event);
    auto const app = handle();
    host->attach(*this, context);
    for (std::size_t started = 0; started < plugins.size(); ++started) {
        auto const& plugin = plugins[started];
        auto const config = context.plugin_config.value(std::string{plugin->name()}, Json{});
        if (auto const code = plugin->start(app, config)) {
            for (std::size_t i = 0; i < started; ++i)
                plugins[i]->stop();
            m_plugins_stopped = m_finished = true;
            return *code;
        }
    }

    for (auto const& config : context.windows) {
        auto model = new_window_model(config);
        if (auto created = host->create_window(model); !created) {
            report_failure(
                fmt::format("fatal: window {} could not be created: {}", config.label, created.error().text()));
            stop_plugins();
            m_finished = true;
            return 1;
        }
        add_window(std::move(model));
    }

    post([](AppCore& self) {
        auto* core = &self;
        if (core->setup) {
            std::expected<void, Error> outcome;
            try {
                outcome = core->setup(core->handle());
            } catch (std::exception const& failure) {
                outcome = std::unexpected(Error{failure.what()});
            }
            if (!outcome) {
                core->report_failure(fmt::format("fatal: setup failed: {}", outcome.error().text()));
                core->exit_code = 1;
                core->host->quit();
                return;
            }
        }
        core->raise(RunEvent::Ready);
    });
    return std::nullopt;
}

void AppCore::stop_plugins()
{
    if (std::exchange(m_plugins_stopped, true))
        return;
    for (auto const& plugin : plugins)
        plugin->stop();
}

int AppCore::finish()
{
    if (std::exchange(m_finished, true))
        return exit_code;
    raise(RunEvent::Exit);
    stop_plugins();
    if (restart_requested)
        restart_in_place();
    return exit_code;
}

std::expected<void, Error> AppCore::check_restart() const
{
    if (!process)
        return {};
    if (executable.empty())
        return std::unexpected(Error("restart failed: the program file is not known"));
    if (auto startable = process->check_startable(executable); !startable)
        return std::unexpected(
            Error(fmt::format("restart failed: could not start the program again ({})", startable.error().text())));
    return {};
}

void AppCore::restart_in_place()
{
    if (!process)
        return;
    // Checked when the restart was asked; only a change since then, or what the system alone
    // knows, fails here, after the loop has ended.
    if (auto const startable = check_restart(); !startable) {
        report_failure(startable.error().text());
        return;
    }
    if (auto replaced = process->replace_with(executable, launch_args); !replaced)
        report_failure(fmt::format("restart failed: could not start the program again ({})", replaced.error().text()));
}

// ---- App and Builder ---------------------------------------------------------------------------

App::App(std::shared_ptr<AppCore> core) : m_core(std::move(core)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App()
{
    if (m_core)
        m_core->stop_plugins();
}

AppHandle App::handle() const { return m_core->handle(); }
int App::run(RunEventHandler on_run_event)
{
    if (auto const code = m_core->start(std::move(on_run_event)))
        return *code;
    m_core->host->run();
    return m_core->finish();
}

std::optional<int> App::start(RunEventHandler on_run_event) { return m_core->start(std::move(on_run_event)); }
int App::finish() { return m_core->finish(); }

Builder::Builder() : m_core(std::make_shared<AppCore>()) {}
Builder::~Builder() = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin)
{
    m_core->plugins.push_back(std::move(plugin));
    return *this;
}

bool Builder::manage_any(std::type_index type, std::shared_ptr<void> state)
{
    return m_core->states.emplace(type, std::move(state)).second;
}

Builder& Builder::invoke_handler(InvokeHandler handler)
{
    m_core->invoke_handler = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupHook hook)
{
    m_core->setup = std::move(hook);
    return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler)
{
    m_core->window_event_handlers.push_back(std::move(handler));
    return *this;
}

Builder& Builder::args(std::vector<std::string> launch_args)
{
    m_core->launch_args = std::move(launch_args);
    return *this;
}

Builder& Builder::failure_sink(FailureSink sink)
{
    m_core->report_failure = std::move(sink);
    return *this;
}

Builder& Builder::process(os::Process& process)
{
    m_core->process = &process;
    // Asked once, before the program runs: an update renames a new file over the program's path,
    // after which the system names the old, deleted file as this process's own, and starting that
    // would bring the old version back.
    m_core->executable = process.executable_path().value_or(std::filesystem::path());
    return *this;
}

std::expected<App, Error> Builder::build(Context context, std::unique_ptr<Host> host)
{
    if (!host)
        return std::unexpected(Error{"no host to run the app"});
    std::vector<std::string_view> labels;
    for (auto const& window : context.windows) {
        if (window.label.empty() || std::ranges::find(labels, window.label) != labels.end())
            return std::unexpected(Error{fmt::format("window label \"{}\" is empty or used twice", window.label)});
        labels.push_back(window.label);
    }
    auto core = std::exchange(m_core, std::make_shared<AppCore>());
    core->context = std::move(context);
    core->host = std::move(host);
    return App{std::move(core)};
}

}  // namespace tovi::framework

namespace tovi::framework {

AppHandle Window::app() const { return AppHandle(m_core); }

}  // namespace tovi::framework

namespace tovi::framework {

WeakAppHandle AppHandle::weak() const { return WeakAppHandle(m_core); }

std::optional<AppHandle> WeakAppHandle::lock() const
{
    if (auto core = m_core.lock())
        return AppHandle(std::move(core));
    return std::nullopt;
}

}  // namespace tovi::framework
