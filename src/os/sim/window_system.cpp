#include "os/sim/window_system.h"

#include "os/sim/text.h"

#include <atomic>

namespace tovi::sim {
namespace {

// Window handles are unique in the process, so the class procedure of the program's own windows,
// a plain function as Windows has it, finds the desktop that owns a window.
std::atomic<std::uintptr_t> next_handle{0x10010};
std::mutex owners_mutex;
std::map<os::WindowHandle, WindowSystem*> owners;

os::WindowHandle new_handle() { return os::WindowHandle{next_handle.fetch_add(0x10)}; }

std::intptr_t class_procedure(os::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                              std::intptr_t lparam)
{
    WindowSystem* owner = nullptr;
    {
        std::lock_guard lock(owners_mutex);
        if (auto found = owners.find(window); found != owners.end())
            owner = found->second;
    }
    return owner ? owner->default_window_procedure(window, message, wparam, lparam) : 0;
}

bool is_alt(std::uint32_t vk) { return vk == os::vk::menu || vk == os::vk::left_menu || vk == os::vk::right_menu; }

}  // namespace

WindowSystem::WindowSystem(ThreadIds& threads, Clipboard& clipboard, tovi::Clock& clock)
    : m_threads(threads), m_clipboard(clipboard), m_clock(clock), m_main_thread(threads.current())
{
    std::lock_guard lock(owners_mutex);
    for (auto label : own_window_labels) {
        auto const handle = new_handle();
        m_own.emplace(handle, OwnWindow{.label = std::string(label), .procedure = class_procedure});
        owners[handle] = this;
    }
}

WindowSystem::~WindowSystem()
{
    std::lock_guard lock(owners_mutex);
    for (auto const& [handle, window] : m_own)
        owners.erase(handle);
}

os::WindowHandle WindowSystem::foreground_window()
{
    std::lock_guard lock(m_mutex);
    return m_foreground;
}

bool WindowSystem::set_foreground_window(os::WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    if (!m_apps.contains(window) && !m_own.contains(window))
        return false;
    m_foreground = window;
    return true;
}

os::ThreadAndProcess WindowSystem::window_thread_process_id(os::WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_apps.find(window); found != m_apps.end())
        return {found->second->thread(), found->second->process()};
    if (m_own.contains(window))
        return {m_main_thread, own_process_id};
    return {};
}

std::string WindowSystem::class_name(os::WindowHandle window, std::size_t capacity)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_apps.find(window); found != m_apps.end())
        return fit_utf16_buffer(found->second->blueprint().window_class, capacity);
    if (m_own.contains(window))
        return fit_utf16_buffer("Tovi Window", capacity);
    return {};
}

std::string WindowSystem::window_text(os::WindowHandle window, std::size_t capacity)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_apps.find(window); found != m_apps.end())
        return fit_utf16_buffer(found->second->blueprint().title, capacity);
    if (auto const* own = own_locked(window))
        return fit_utf16_buffer(own->label, capacity);
    return {};
}

std::optional<std::string> WindowSystem::process_image_path(os::ProcessId process)
{
    if (process == own_process_id)
        return own_image_path;
    std::lock_guard lock(m_mutex);
    for (auto const& [handle, app] : m_apps) {
        if (app->process() != process)
            continue;
        auto const blueprint = app->blueprint();
        if (blueprint.image_unreadable)
            return std::nullopt;
        return blueprint.image_path;
    }
    return std::nullopt;
}

std::optional<os::Rect> WindowSystem::client_rect(os::WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_apps.find(window); found != m_apps.end())
        return found->second->blueprint().client;
    if (m_own.contains(window))
        return os::Rect{0, 0, 480, 680};
    return std::nullopt;
}

bool WindowSystem::post_message(os::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                std::intptr_t lparam)
{
    bool own = false;
    std::shared_ptr<App> target;
    {
        std::lock_guard lock(m_mutex);
        own = m_own.contains(window);
        if (auto found = m_apps.find(window); found != m_apps.end())
            target = found->second;
    }
    if (own) {
        send_message(window, message, wparam, lparam);
        return true;
    }
    if (!target || target->blueprint().elevated)
        return false;  // no such window, or user-interface privilege isolation keeps us out
    target->receive_message(message, wparam);
    return true;
}

std::optional<os::GuiThreadInfo> WindowSystem::gui_thread_info(os::ThreadId thread)
{
    std::lock_guard lock(m_mutex);
    for (auto const& [handle, app] : m_apps) {
        if (app->thread() != thread)
            continue;
        auto const blueprint = app->blueprint();
        if (blueprint.gui_thread_info_fails)
            return std::nullopt;
        os::GuiThreadInfo info{.active = handle, .focus = handle};
        if (blueprint.caret) {
            info.caret_window = handle;
            info.caret = *blueprint.caret;
        }
        return info;
    }
    if (thread == m_main_thread)
        return os::GuiThreadInfo{.active = m_foreground, .focus = m_foreground};
    return std::nullopt;
}

os::WindowProcedure WindowSystem::set_window_procedure(os::WindowHandle window, os::WindowProcedure procedure)
{
    std::lock_guard lock(m_mutex);
    auto* own = own_locked(window);
    if (!own || !procedure || m_fail_next_subclass) {
        m_fail_next_subclass = false;
        return nullptr;  // only the program's own windows can be subclassed
    }
    return std::exchange(own->procedure, procedure);
}

std::intptr_t WindowSystem::call_window_procedure(os::WindowProcedure previous, os::WindowHandle window,
                                                  std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    return previous ? previous(window, message, wparam, lparam) : 0;
}

std::intptr_t WindowSystem::default_window_procedure(os::WindowHandle window, std::uint32_t message,
                                                     std::uintptr_t wparam, std::intptr_t lparam)
{
    (void)lparam;
    bool enter_menu = false;
    {
        std::lock_guard lock(m_mutex);
        auto* own = own_locked(window);
        if (!own)
            return 0;
        if (message == os::wm::sys_command && (wparam & 0xFFF0) == os::sc::key_menu)
            ++own->menu_modes;
        enter_menu = message == os::wm::sys_key_up && is_alt(static_cast<std::uint32_t>(wparam)) && m_menu_on_alt_up;
    }
    // As Windows does, the default handling of a lone Alt release sends the menu command.
    if (enter_menu)
        send_message(window, os::wm::sys_command, os::sc::key_menu, 0);
    return 0;
}

std::optional<std::intptr_t> WindowSystem::window_long(os::WindowHandle window, int index)
{
    std::lock_guard lock(m_mutex);
    auto* own = own_locked(window);
    if (!own || index != os::gwl::ex_style)
        return std::nullopt;
    return own->extended_style;
}

std::optional<std::intptr_t> WindowSystem::set_window_long(os::WindowHandle window, int index, std::intptr_t value)
{
    std::lock_guard lock(m_mutex);
    auto* own = own_locked(window);
    if (!own || index != os::gwl::ex_style)
        return std::nullopt;
    return std::exchange(own->extended_style, value);
}

App& WindowSystem::launch(AppBlueprint blueprint)
{
    std::lock_guard lock(m_mutex);
    auto const handle = new_handle();
    auto app =
        std::make_shared<App>(std::move(blueprint), handle, m_next_process++, m_next_thread++, m_clipboard, m_clock);
    m_next_process += 3;
    m_next_thread += 7;
    m_apps[handle] = app;
    return *app;
}

void WindowSystem::focus(os::WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    m_foreground = window;
    m_alt_alone = false;
}

os::WindowHandle WindowSystem::own_window(std::string_view label) const
{
    std::lock_guard lock(m_mutex);
    return own_window_locked(label);
}

std::shared_ptr<App> WindowSystem::app(os::WindowHandle window) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_apps.find(window);
    return found == m_apps.end() ? nullptr : found->second;
}

std::shared_ptr<App> WindowSystem::foreground_app() const
{
    std::lock_guard lock(m_mutex);
    auto found = m_apps.find(m_foreground);
    return found == m_apps.end() ? nullptr : found->second;
}

bool WindowSystem::foreground_is_elevated() const
{
    auto target = foreground_app();
    return target && target->blueprint().elevated;
}

void WindowSystem::deliver_key(std::uint32_t message, std::uint32_t vk, bool injected, std::uintptr_t extra_info,
                               Modifiers modifiers)
{
    std::shared_ptr<App> target;
    os::WindowHandle own = os::no_window;
    bool menu = false;
    {
        std::lock_guard lock(m_mutex);
        bool const down = os::is_key_down(message);
        if (down)
            m_alt_alone = is_alt(vk) ? (m_alt_alone || !modifiers.control) : false;
        menu = !down && is_alt(vk) && m_alt_alone;
        if (!down && is_alt(vk))
            m_alt_alone = false;
        m_menu_on_alt_up = menu;
        if (auto* window = own_locked(m_foreground)) {
            window->received.push_back(
                Received{.message = message, .code = vk, .injected = injected, .extra_info = extra_info});
            own = m_foreground;
        } else if (auto found = m_apps.find(m_foreground); found != m_apps.end()) {
            target = found->second;
        }
    }
    if (own != os::no_window) {
        send_message(own, message, vk, 0);
    } else if (target) {
        target->receive_key(message, vk, injected, extra_info, modifiers);
        if (menu)
            target->activate_menu();
    }
    std::lock_guard lock(m_mutex);
    m_menu_on_alt_up = false;
}

void WindowSystem::deliver_char(char32_t character, bool injected, std::uintptr_t extra_info)
{
    std::shared_ptr<App> target;
    {
        std::lock_guard lock(m_mutex);
        m_alt_alone = false;
        if (auto* window = own_locked(m_foreground)) {
            window->received.push_back(Received{.message = os::wm::character,
                                                .code = static_cast<std::uint32_t>(character),
                                                .injected = injected,
                                                .extra_info = extra_info});
            return;
        }
        if (auto found = m_apps.find(m_foreground); found != m_apps.end())
            target = found->second;
    }
    if (target)
        target->receive_char(character, injected, extra_info);
}

std::intptr_t WindowSystem::send_message(os::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                         std::intptr_t lparam)
{
    os::WindowProcedure procedure = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (auto* own = own_locked(window))
            procedure = own->procedure;
    }
    // Called without the lock: the procedure is the program's code and calls back into this class.
    return procedure ? procedure(window, message, wparam, lparam) : 0;
}

std::vector<Received> WindowSystem::received_by(std::string_view label) const
{
    std::lock_guard lock(m_mutex);
    auto const* own = own_locked(own_window_locked(label));
    return own ? own->received : std::vector<Received>{};
}

int WindowSystem::menu_mode_entries(std::string_view label) const
{
    std::lock_guard lock(m_mutex);
    auto const* own = own_locked(own_window_locked(label));
    return own ? own->menu_modes : 0;
}

void WindowSystem::fail_next_subclass()
{
    std::lock_guard lock(m_mutex);
    m_fail_next_subclass = true;
}

WindowSystem::OwnWindow* WindowSystem::own_locked(os::WindowHandle window)
{
    auto found = m_own.find(window);
    return found == m_own.end() ? nullptr : &found->second;
}

WindowSystem::OwnWindow const* WindowSystem::own_locked(os::WindowHandle window) const
{
    auto found = m_own.find(window);
    return found == m_own.end() ? nullptr : &found->second;
}

os::WindowHandle WindowSystem::own_window_locked(std::string_view label) const
{
    for (auto const& [handle, window] : m_own)
        if (window.label == label)
            return handle;
    return os::no_window;
}

}  // namespace tovi::sim
