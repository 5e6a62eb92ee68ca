#include "framework/headless/headless_host.h"

#include <fmt/format.h>

#include <stdexcept>

namespace tovi::framework::headless {

Monitor default_monitor() { return Monitor{"headless-1", {0, 0}, {1920, 1080}, {0, 0}, {1920, 1040}, 1.0}; }

// ---- Page --------------------------------------------------------------------------------------

ReplyId Page::invoke_later(std::string const& command, Json args)
{
    return m_host->send_invoke(m_label, m_origin, command, std::move(args));
}

std::optional<OrderedJson> Page::invoke(std::string const& command, Json args)
{
    auto const reply = invoke_later(command, std::move(args));
    m_host->run_until_idle();
    return answer(reply);
}

std::optional<OrderedJson> Page::answer(ReplyId reply) const
{
    auto const found = m_answers.find(reply);
    if (found == m_answers.end())
        return std::nullopt;
    return found->second;
}

std::uint32_t Page::register_callback(Listener listener)
{
    auto const id = m_next_handler++;
    m_handlers[id] = std::move(listener);
    return id;
}

std::optional<OrderedJson> Page::listen(std::string const& event, Listener listener, Json target)
{
    auto const handler = register_callback(std::move(listener));
    return invoke("plugin:event|listen", {{"event", event}, {"target", std::move(target)}, {"handler", handler}});
}

void Page::reload()
{
    m_handlers.clear();
    m_origin = PageOrigin::App;
    m_next_handler = 1;
    if (m_host->m_events)
        m_host->m_events->page_loading(m_label);
}

// ---- HeadlessHost ------------------------------------------------------------------------------

HeadlessHost::HeadlessHost(UnscriptedDialog unscripted_dialog)
    : m_main_thread(std::this_thread::get_id()),
      m_unscripted_dialog(std::move(unscripted_dialog)), m_monitors{default_monitor()}
{
}

void HeadlessHost::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_posted.notify_all();
}

std::size_t HeadlessHost::run_until_idle()
{
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_tasks.empty())
                return ran;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        ++ran;
    }
}

bool HeadlessHost::wait_and_run(std::chrono::milliseconds limit)
{
    {
        std::unique_lock lock(m_mutex);
        if (!m_posted.wait_for(lock, limit, [&] { return !m_tasks.empty(); }))
            return false;
    }
    return run_until_idle() > 0;
}

void HeadlessHost::run()
{
    for (;;) {
        run_until_idle();
        std::unique_lock lock(m_mutex);
        m_posted.wait(lock, [&] { return m_quit || !m_tasks.empty(); });
        if (m_quit && m_tasks.empty()) {
            m_quit = false;
            return;
        }
    }
}

bool HeadlessHost::quit_requested() const
{
    std::lock_guard lock(m_mutex);
    return m_quit;
}

void HeadlessHost::quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_posted.notify_all();
}

Page& HeadlessHost::page(std::string const& label)
{
    auto const found = m_pages.find(label);
    if (found == m_pages.end())
        throw std::out_of_range(fmt::format("no window \"{}\"", label));
    return found->second;
}

bool HeadlessHost::has_window(std::string const& label) const
{
    auto const found = m_pages.find(label);
    return found != m_pages.end() && !found->second.m_destroyed;
}

void HeadlessHost::request_close(std::string const& label)
{
    if (m_events)
        m_events->close_requested(label);
}

void HeadlessHost::set_monitors(std::vector<Monitor> monitors)
{
    std::lock_guard lock(m_mutex);
    m_monitors = std::move(monitors);
}

void HeadlessHost::set_cursor(std::optional<PhysicalPosition> position)
{
    std::lock_guard lock(m_mutex);
    m_cursor = position;
}

std::vector<Monitor> HeadlessHost::monitors() const
{
    std::lock_guard lock(m_mutex);
    return m_monitors;
}

std::optional<PhysicalPosition> HeadlessHost::cursor_position() const
{
    std::lock_guard lock(m_mutex);
    return m_cursor;
}

std::expected<void, Error> HeadlessHost::create_window(std::shared_ptr<WindowModel> const& window)
{
    m_pages.insert_or_assign(window->label(), Page{*this, window->label()});
    return {};
}

void HeadlessHost::apply(std::string const& label, WindowOp const& operation)
{
    auto& target = page(label);
    target.m_operations.push_back(describe(operation));
    if (auto const* eval = std::get_if<op::Eval>(&operation))
        target.m_scripts.push_back(eval->script);
    if (std::holds_alternative<op::Show>(operation))
        target.m_shown = true;
    if (std::holds_alternative<op::Hide>(operation))
        target.m_shown = false;
    if (std::holds_alternative<op::Destroy>(operation)) {
        target.m_destroyed = true;
        target.m_shown = false;
        target.m_handlers.clear();
        // Its open dialogs close with it, answering the default.
        std::vector<OpenDialog> closed;
        std::erase_if(m_open_dialogs, [&](OpenDialog& open) {
            if (open.window != label)
                return false;
            closed.push_back(std::move(open));
            return true;
        });
        for (auto& dialog : closed)
            dialog.done(DialogAnswer{});
    }
}

ReplyId HeadlessHost::send_invoke(std::string const& label, PageOrigin origin, std::string const& command, Json args)
{
    auto const reply = m_next_reply++;
    if (m_events)
        m_events->page_invoke(label, origin, command, std::move(args), reply);
    return reply;
}

void HeadlessHost::answer(std::string const& label, ReplyId reply, OrderedJson const& envelope)
{
    if (auto found = m_pages.find(label); found != m_pages.end())
        found->second.m_answers[reply] = envelope;
}

void HeadlessHost::deliver(std::string const& label, std::uint32_t handler, OrderedJson const& message)
{
    auto found = m_pages.find(label);
    if (found == m_pages.end() || found->second.m_destroyed)
        return;
    auto& target = found->second;
    target.m_received.push_back({message.is_object() ? message.value("event", "") : "", message});
    if (auto listener = target.m_handlers.find(handler); listener != target.m_handlers.end())
        listener->second(message);
}

std::expected<void, Error> HeadlessHost::create_tray(TrayConfig config)
{
    if (auto checked = check_new_tray(config, m_trays.contains(config.id)); !checked)
        return checked;
    auto id = config.id;
    m_trays.emplace(std::move(id), TrayModel{std::move(config)});
    return {};
}

std::expected<void, Error> HeadlessHost::set_tray_menu(std::string const& id, Menu menu)
{
    auto found = m_trays.find(id);
    if (found == m_trays.end())
        return std::unexpected(unknown_tray(id));
    found->second.config.menu = std::move(menu);
    return {};
}

std::expected<void, Error> HeadlessHost::set_tray_tooltip(std::string const& id, std::string const& tooltip)
{
    auto found = m_trays.find(id);
    if (found == m_trays.end())
        return std::unexpected(unknown_tray(id));
    found->second.config.tooltip = tooltip;
    return {};
}

TrayModel const* HeadlessHost::tray(std::string const& id) const
{
    auto const found = m_trays.find(id);
    return found == m_trays.end() ? nullptr : &found->second;
}

namespace {

bool enabled_entry(Menu const& menu, std::string const& id)
{
    for (auto const& entry : menu) {
        if (auto const* item = std::get_if<MenuItem>(&entry); item && item->id == id)
            return item->enabled;
        if (auto const* check = std::get_if<CheckMenuItem>(&entry); check && check->id == id)
            return check->enabled;
        if (auto const* sub = std::get_if<Submenu>(&entry); sub && sub->enabled && enabled_entry(sub->items, id))
            return true;
    }
    return false;
}

}  // namespace

bool HeadlessHost::click_menu(std::string const& tray_id, std::string const& menu_id)
{
    auto const* model = tray(tray_id);
    if (!model || !enabled_entry(model->config.menu, menu_id))
        return false;
    // A copy: the handler may replace the menu (and with it this configuration's handler) while it runs.
    auto const handler = model->config.on_menu_event;
    if (handler)
        handler(menu_id);
    return true;
}

bool HeadlessHost::click_icon(std::string const& tray_id, TrayIconEvent const& event)
{
    auto const* model = tray(tray_id);
    if (!model)
        return false;
    auto const handler = model->config.on_icon_event;
    if (handler)
        handler(event);
    return true;
}

}  // namespace tovi::framework::headless

namespace tovi::framework::headless {

void HeadlessHost::set_native_handle(std::string const& label, std::uintptr_t handle)
{
    std::lock_guard lock(m_mutex);
    m_native_handles[label] = handle;
}

std::optional<std::uintptr_t> HeadlessHost::native_handle(std::string const& label) const
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_native_handles.find(label); found != m_native_handles.end())
        return found->second;
    return std::nullopt;
}

}  // namespace tovi::framework::headless

namespace tovi::framework::headless {

void HeadlessHost::script_dialog(std::optional<DialogAnswer> answer)
{
    m_scripted_dialogs.push_back(std::move(answer));
}

bool HeadlessHost::answer_open_dialog(DialogAnswer answer)
{
    if (m_open_dialogs.empty())
        return false;
    auto open = std::move(m_open_dialogs.front());
    m_open_dialogs.pop_front();
    open.done(std::move(answer));
    return true;
}

void HeadlessHost::show_dialog(std::string const& label, DialogRequest request, std::function<void(DialogAnswer)> done)
{
    auto const title = dialog_title(request);
    m_dialogs.push_back({label, std::move(request)});
    if (m_scripted_dialogs.empty()) {
        if (m_unscripted_dialog)
            m_unscripted_dialog(title);
        return done(DialogAnswer{});
    }
    auto answer = std::move(m_scripted_dialogs.front());
    m_scripted_dialogs.pop_front();
    if (!answer)
        return m_open_dialogs.push_back({label, std::move(done)});
    done(std::move(*answer));
}

}  // namespace tovi::framework::headless
