#include "hook/hook_internals.h"
#include "hook/hotkey_state.h"
#include "hook/keyboard_hook.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>

namespace tovi::hook {
namespace {

using log::debug_log_deferred;

constexpr std::uint64_t short_press_ms = 200;

bool is_modifier(VirtualKey vk)
{
    return (vk >= os::vk::left_shift && vk <= os::vk::right_menu) || vk == os::vk::left_win || vk == os::vk::right_win;
}

std::uint64_t held_ms(Clock& clock, std::int64_t press_us)
{
    if (press_us <= 0)
        return 0;
    auto const held = (detail::now_us(clock) - press_us) / 1000;
    return held < 0 ? 0 : static_cast<std::uint64_t>(held);
}

bool& swallowed_down(VirtualKey vk)
{
    return hook_globals().swallowed_down[vk & 0xFF];  // virtual-key codes are single bytes
}

// True when the foreground window belongs to this process: the web UI then owns the key.
bool in_own_window(os::WindowSystem& windows)
{
    auto const foreground = windows.foreground_window();
    if (foreground == os::no_window)
        return false;
    return windows.window_thread_process_id(foreground).process == windows.current_process_id();
}

void inject_tap(os::Input& input, VirtualKey vk)
{
    std::uint32_t const extended =
        (vk == os::vk::right_control || vk == os::vk::right_win) ? os::keyeventf::extended_key : 0;
    os::KeyInput const tap[] = {detail::marked(vk, extended), detail::marked(vk, extended | os::keyeventf::key_up)};
    auto const sent = input.send_input(tap);
    if (sent.inserted < 2)
        debug_log_deferred(
            fmt::format("[HookWindows] inject_alt_tap: WARNING: SendInput returned {}, expected {}", sent.inserted, 2));
}

os::HookVerdict legacy_key_up(HookServices const& services, VirtualKey vk)
{
    auto& globals = hook_globals();
    bool const down_was_swallowed = std::exchange(swallowed_down(vk), false);
    if (globals.hook_state != HookState::Active) {
        // NOTE: a key-up passes unless its key-down was swallowed, so no application is left with
        // Alt or Ctrl held down (for example when the key went down in our own window).
        return down_was_swallowed ? os::HookVerdict::Swallow : os::HookVerdict::Pass;
    }
    bool const by_frontend = globals.by_frontend.exchange(false);
    globals.hook_state = HookState::Idle;
    auto const held = held_ms(services.clock, globals.press_time_us.exchange(0));
    debug_log_deferred(fmt::format(
        "[HookWindows] Hotkey UP: vk=0x{:X}, held={}ms, by_frontend={}, state: ACTIVE -> IDLE", vk, held, by_frontend));
    send_event(HookEvent::hotkey_up(held, by_frontend));
    if (held < short_press_ms && !by_frontend && !detail::is_alt(vk))
        inject_tap(services.input, vk);
    if (by_frontend) {
        debug_log_deferred("[HookWindows] -> PASS THROUGH keyup (frontend-started)");
        return os::HookVerdict::Pass;
    }
    return os::HookVerdict::Swallow;
}

os::HookVerdict legacy_event(HookServices const& services, os::KeyEvent const& event)
{
    auto& globals = hook_globals();
    auto const vk = event.vk_code;
    VirtualKey const primary = hotkey_globals().primary_vk, secondary = hotkey_globals().secondary_vk;
    if (vk == 0 || (vk != primary && (secondary == 0 || vk != secondary)))
        return os::HookVerdict::Pass;

    bool const down = os::is_key_down(event.message), up = os::is_key_up(event.message);
    if (in_own_window(services.windows)) {
        if (up && globals.hook_state == HookState::Active) {
            // NOTE: a press the hook started ends here too; dropping its release would leave the
            // recording running with nobody to stop it.
            if (!globals.by_frontend)
                return legacy_key_up(services, vk);
            debug_log_deferred(fmt::format(
                "[HookWindows] Hotkey vk=0x{:X} UP in our window — resetting ACTIVE state and passing through", vk));
            detail::reset_press(globals);
        }
        if (up)
            swallowed_down(vk) = false;
        return os::HookVerdict::Pass;
    }
    if (down) {
        swallowed_down(vk) = true;
        if (globals.hook_state != HookState::Idle)
            return os::HookVerdict::Swallow;  // auto-repeat
        globals.press_time_us = detail::now_us(services.clock);
        globals.by_frontend = false;
        globals.hook_state = HookState::Active;
        debug_log_deferred(
            fmt::format("[HookWindows] Hotkey DOWN: vk=0x{:X}, state: IDLE -> ACTIVE, sending HotkeyDown", vk));
        send_event(HookEvent::hotkey_down());
        return os::HookVerdict::Swallow;
    }
    if (up)
        return legacy_key_up(services, vk);
    return os::HookVerdict::Pass;
}

bool combo_complete(std::vector<VirtualKey> const& pressed, std::vector<ModifierKeys> const& pairs, VirtualKey trigger)
{
    auto const has = [&](VirtualKey vk) { return vk != 0 && std::ranges::find(pressed, vk) != pressed.end(); };
    for (auto const& pair : pairs)
        if (!has(pair.vk) && !has(pair.alternate_vk))
            return false;
    return trigger == 0 || has(trigger);
}

os::HookVerdict combo_key_up(HookServices const& services, VirtualKey vk)
{
    auto& globals = hook_globals();
    auto& keys = hotkey_globals();
    auto const state = globals.hook_state.load();
    detail::unless_poisoned(keys.pressed_keys, [&](auto& pressed) { std::erase(pressed, vk); });
    bool const down_was_swallowed = std::exchange(swallowed_down(vk), false);
    if (state != HookState::Active)
        return down_was_swallowed ? os::HookVerdict::Swallow : os::HookVerdict::Pass;  // NOTE: as for presets

    globals.hook_state = HookState::Idle;
    bool const by_frontend = globals.by_frontend.exchange(false);
    auto const held = held_ms(services.clock, globals.press_time_us.exchange(0));
    debug_log_deferred(
        fmt::format("[HookWindows] Combo RELEASED: vk=0x{:X}, held={}ms, by_frontend={}, state: ACTIVE -> IDLE", vk,
                    held, by_frontend));
    detail::unless_poisoned(keys.combo_held_modifiers, [&](auto& held_keys) {
        if (std::ranges::any_of(held_keys, detail::is_alt))
            inject_cancel_alt_menu(services.input);
        for (auto key : held_keys)
            send_synthetic_keyup(services.input, key);
        held_keys.clear();
    });
    send_event(HookEvent::hotkey_up(held, by_frontend));
    return by_frontend ? os::HookVerdict::Pass : os::HookVerdict::Swallow;
}

os::HookVerdict combo_event(HookServices const& services, os::KeyEvent const& event)
{
    auto& globals = hook_globals();
    auto& keys = hotkey_globals();
    std::vector<ModifierKeys> pairs;
    VirtualKey trigger = 0;
    {
        auto combo = keys.combo_config.lock();
        if (!combo)
            return os::HookVerdict::Pass;
        pairs = (*combo)->modifier_vks;
        trigger = (*combo)->trigger_vk;
    }
    auto const vk = event.vk_code;
    bool const belongs = (trigger != 0 && vk == trigger) || std::ranges::any_of(pairs, [&](ModifierKeys const& pair) {
                             return vk == pair.vk || (pair.alternate_vk != 0 && vk == pair.alternate_vk);
                         });
    if (!belongs || vk == 0)
        return os::HookVerdict::Pass;

    bool const down = os::is_key_down(event.message), up = os::is_key_up(event.message);
    if (in_own_window(services.windows)) {
        if (up && globals.hook_state == HookState::Active && !globals.by_frontend)
            return combo_key_up(services, vk);  // NOTE: as for presets, a hook-started press ends here
        if (up && globals.hook_state == HookState::Active) {
            debug_log_deferred(fmt::format(
                "[HookWindows] Combo key vk=0x{:X} UP in our window — resetting ACTIVE state and passing through", vk));
            detail::reset_press(globals);
            detail::empty_key_lists();
        }
        if (up) {
            // NOTE: a key that went down elsewhere and up here must not stay in the pressed list.
            detail::unless_poisoned(keys.pressed_keys, [&](auto& pressed) { std::erase(pressed, vk); });
            swallowed_down(vk) = false;
        }
        return os::HookVerdict::Pass;
    }
    if (up)
        return combo_key_up(services, vk);
    if (!down)
        return os::HookVerdict::Pass;
    if (globals.hook_state == HookState::Active) {
        swallowed_down(vk) = true;
        return os::HookVerdict::Swallow;
    }
    auto pressed = keys.pressed_keys.lock();
    if (!pressed)
        return os::HookVerdict::Pass;
    if (std::ranges::find(**pressed, vk) == (*pressed)->end())
        (*pressed)->push_back(vk);
    if (!combo_complete(**pressed, pairs, trigger))
        return os::HookVerdict::Pass;

    globals.press_time_us = detail::now_us(services.clock);
    globals.by_frontend = false;
    globals.hook_state = HookState::Active;
    detail::unless_poisoned(keys.combo_held_modifiers, [&](auto& held_keys) {
        held_keys.clear();
        for (auto key : **pressed)
            if (is_modifier(key) && key != vk)
                held_keys.push_back(key);
    });
    debug_log_deferred(
        fmt::format("[HookWindows] Combo ACTIVATED: vk=0x{:X} completed combo, state: IDLE -> ACTIVE", vk));
    send_event(HookEvent::hotkey_down());
    swallowed_down(vk) = true;
    return os::HookVerdict::Swallow;
}

}  // namespace

os::HookVerdict hook_proc(HookServices const& services, os::KeyEvent const& event)
{
    if (event.extra_info == os::INJECTION_MARKER ||
        (event.flags & (os::llkhf::injected | os::llkhf::lower_il_injected)))
        return os::HookVerdict::Pass;
    bool legacy = true;
    if (auto combo = hotkey_globals().combo_config.lock())
        legacy = (*combo)->legacy_mode;
    return legacy ? legacy_event(services, event) : combo_event(services, event);
}

}  // namespace tovi::hook
