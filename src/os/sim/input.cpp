#include "os/sim/input.h"

#include <algorithm>

namespace tovi::sim {
namespace {

// The keys that Windows reports with the extended flag when the user presses them.
bool is_extended(std::uint32_t vk)
{
    return vk == os::vk::right_control || vk == os::vk::right_menu || vk == os::vk::left_win ||
           vk == os::vk::right_win || (vk >= 0x21 && vk <= 0x2E);
}

// A generic modifier is down when either side is; a side is down when it or the generic key is.
std::vector<std::uint32_t> equivalents(std::uint32_t vk)
{
    switch (vk) {
    case os::vk::shift: return {os::vk::shift, os::vk::left_shift, os::vk::right_shift};
    case os::vk::control: return {os::vk::control, os::vk::left_control, os::vk::right_control};
    case os::vk::menu: return {os::vk::menu, os::vk::left_menu, os::vk::right_menu};
    case os::vk::left_shift: return {os::vk::left_shift, os::vk::shift};
    case os::vk::right_shift: return {os::vk::right_shift, os::vk::shift};
    case os::vk::left_control: return {os::vk::left_control, os::vk::control};
    case os::vk::right_control: return {os::vk::right_control, os::vk::control};
    case os::vk::left_menu: return {os::vk::left_menu, os::vk::menu};
    case os::vk::right_menu: return {os::vk::right_menu, os::vk::menu};
    default: return {vk};
    }
}

}  // namespace

Input::Input(KeyboardHook& hook, WindowSystem& windows) : m_hook(hook), m_windows(windows) {}

os::SendResult Input::send_input(std::span<os::KeyInput const> events)
{
    Injection entry{.call = Injection::Call::SendInput, .events = {events.begin(), events.end()}};
    std::uint32_t count = static_cast<std::uint32_t>(events.size());
    os::SendResult result{.inserted = count, .last_error = os::win32_error::success};
    {
        std::lock_guard lock(m_mutex);
        if (m_fail_next) {
            result = {.inserted = 0, .last_error = *std::exchange(m_fail_next, std::nullopt)};
        } else if (m_windows.foreground_is_elevated()) {
            result = {.inserted = 0, .last_error = os::win32_error::access_denied};
            entry.blocked = true;
        } else if (m_insert_only_next) {
            result.inserted = std::min(count, *std::exchange(m_insert_only_next, std::nullopt));
            result.last_error = result.inserted < count ? os::win32_error::access_denied : os::win32_error::success;
        }
        entry.inserted = result.inserted;
        m_injections.push_back(entry);
    }
    notify(entry);
    std::vector<Event> batch;
    for (std::uint32_t i = 0; i < result.inserted; ++i)
        batch.push_back(injected(events[i]));
    submit(std::move(batch));
    return result;
}

void Input::keybd_event(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags, std::uintptr_t extra_info)
{
    os::KeyInput const input{.vk = vk, .scan = scan, .flags = flags, .time = 0, .extra_info = extra_info};
    Injection entry{.call = Injection::Call::KeybdEvent, .events = {input}};
    {
        std::lock_guard lock(m_mutex);
        entry.blocked = m_windows.foreground_is_elevated();
        entry.inserted = entry.blocked ? 0u : 1u;
        m_injections.push_back(entry);
    }
    notify(entry);
    if (!entry.blocked)
        submit({injected(input)});
}

std::int16_t Input::async_key_state(std::uint32_t vk)
{
    std::lock_guard lock(m_mutex);
    return down_locked(vk) ? static_cast<std::int16_t>(0x8000) : 0;
}

void Input::key_down(std::uint32_t vk, int repeats)
{
    for (int i = 0; i < std::max(repeats, 1); ++i)
        submit({physical(vk, true)});
}

void Input::key_up(std::uint32_t vk) { submit({physical(vk, false)}); }

void Input::tap(std::uint32_t vk)
{
    key_down(vk);
    key_up(vk);
}

void Input::inject_from_other_program(std::span<os::KeyInput const> events, bool lower_integrity)
{
    std::vector<Event> batch;
    for (auto const& input : events) {
        batch.push_back(injected(input));
        if (lower_integrity)
            batch.back().key.flags |= os::llkhf::lower_il_injected;
    }
    submit(std::move(batch));
}

void Input::fail_next(std::uint32_t last_error)
{
    std::lock_guard lock(m_mutex);
    m_fail_next = last_error;
}

void Input::insert_only_next(std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    m_insert_only_next = count;
}

std::vector<Input::Injection> Input::injections() const
{
    std::lock_guard lock(m_mutex);
    return m_injections;
}

void Input::observe_injections(std::function<void(Injection const&)> observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

void Input::notify(Injection const& entry)
{
    std::function<void(Injection const&)> observer;
    {
        std::lock_guard lock(m_mutex);
        observer = m_observer;
    }
    if (observer)
        observer(entry);
}

// The first thread to find the stream idle feeds it until it is empty; events that arrive meanwhile
// (from the hook procedure itself, for one) are queued behind and handled in order, never re-entrantly.
void Input::submit(std::vector<Event> events)
{
    std::unique_lock lock(m_mutex);
    m_queue.insert(m_queue.end(), events.begin(), events.end());
    if (m_pumping)
        return;
    m_pumping = true;
    while (!m_queue.empty()) {
        Event event = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        process(event);
        lock.lock();
    }
    m_pumping = false;
}

void Input::process(Event const& event)
{
    os::KeyEvent key = event.key;
    bool const down = os::is_key_down(key.message);
    {
        // The message kind and the Alt flag depend on the key state when the event is processed.
        std::lock_guard lock(m_mutex);
        if (!event.typed) {
            key.message = message_for(key.vk_code, down);
            if (key.message == os::wm::sys_key_down || key.message == os::wm::sys_key_up)
                key.flags |= os::llkhf::alt_down;
        }
    }
    if (m_hook.call(key) == os::HookVerdict::Swallow)
        return;
    Modifiers modifiers;
    {
        std::lock_guard lock(m_mutex);
        if (!event.typed) {
            if (down)
                m_down.insert(key.vk_code);
            else
                m_down.erase(key.vk_code);
        }
        modifiers = {.control = down_locked(os::vk::control),
                     .shift = down_locked(os::vk::shift),
                     .alt = down_locked(os::vk::menu),
                     .win = down_locked(os::vk::left_win) || down_locked(os::vk::right_win)};
    }
    bool const injected = (key.flags & os::llkhf::injected) != 0;
    if (event.typed) {
        if (down)
            m_windows.deliver_char(*event.typed, injected, key.extra_info);
        return;
    }
    m_windows.deliver_key(key.message, key.vk_code, injected, key.extra_info, modifiers);
}

Input::Event Input::physical(std::uint32_t vk, bool down) const
{
    std::uint32_t flags = (is_extended(vk) ? os::llkhf::extended : 0u) | (down ? 0u : os::llkhf::up);
    return Event{.key = os::KeyEvent{.message = down ? os::wm::key_down : os::wm::key_up,
                                     .vk_code = vk,
                                     .scan_code = 0,
                                     .flags = flags,
                                     .time = 0,
                                     .extra_info = 0},
                 .typed = {}};
}

Input::Event Input::injected(os::KeyInput const& input) const
{
    bool const down = (input.flags & os::keyeventf::key_up) == 0;
    std::uint32_t flags = os::llkhf::injected | (down ? 0u : os::llkhf::up) |
                          ((input.flags & os::keyeventf::extended_key) ? os::llkhf::extended : 0u);
    bool const unicode = (input.flags & os::keyeventf::unicode) != 0;
    // A typed character reaches the hook as VK_PACKET (0xE7) with the character as its scan code.
    return Event{.key = os::KeyEvent{.message = down ? os::wm::key_down : os::wm::key_up,
                                     .vk_code = unicode ? 0xE7u : input.vk,
                                     .scan_code = input.scan,
                                     .flags = flags,
                                     .time = input.time,
                                     .extra_info = input.extra_info},
                 .typed = unicode ? std::optional<char32_t>(input.scan) : std::nullopt};
}

bool Input::down_locked(std::uint32_t vk) const
{
    auto const keys = equivalents(vk);
    return std::any_of(keys.begin(), keys.end(), [&](std::uint32_t key) { return m_down.contains(key); });
}

std::uint32_t Input::message_for(std::uint32_t vk, bool down) const
{
    bool const alt = vk == os::vk::menu || vk == os::vk::left_menu || vk == os::vk::right_menu;
    bool const alt_held = alt ? down || down_locked(os::vk::menu) : down_locked(os::vk::menu);
    bool const system = (alt_held || (alt && !down)) && !down_locked(os::vk::control);
    if (system || (vk == os::vk::f10 && !down_locked(os::vk::control)))
        return down ? os::wm::sys_key_down : os::wm::sys_key_up;
    return down ? os::wm::key_down : os::wm::key_up;
}

}  // namespace tovi::sim
