#include "hook/keyboard_hook.h"

#include "hook/hotkey_state.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <thread>

namespace tovi::hook {
namespace {

using log::debug_log_deferred;

constexpr std::uint64_t short_press_ms = 200;
constexpr auto stuck_key_pause = std::chrono::milliseconds(20);
constexpr VirtualKey vk_control = 17, vk_left_alt = 164, vk_right_alt = 165, vk_right_ctrl = 163, vk_right_win = 92;

std::thread& hook_thread()
{
    static std::thread thread;
    return thread;
}

bool is_alt(VirtualKey vk) { return vk == vk_left_alt || vk == vk_right_alt; }
bool is_modifier(VirtualKey vk) { return (vk >= 160 && vk <= 165) || vk == 91 || vk == 92; }

std::int64_t now_us(Clock& clock)
{
    auto const micros = std::chrono::duration_cast<std::chrono::microseconds>(clock.steady_now().time_since_epoch());
    return std::max<std::int64_t>(1, micros.count());
}

std::uint64_t held_ms(Clock& clock, std::int64_t press_us)
{
    if (press_us <= 0)
        return 0;
    auto const held = (now_us(clock) - press_us) / 1000;
    return held < 0 ? 0 : static_cast<std::uint64_t>(held);
}

os::KeyInput marked(VirtualKey vk, std::uint32_t flags)
{
    return {.vk = static_cast<std::uint16_t>(vk), .scan = 0, .flags = flags, .time = 0,
            .extra_info = hook_injection_marker};
}

bool& swallowed_down(VirtualKey vk)
{
    return hook_globals().swallowed_down[vk & 0xFF];   // virtual-key codes are single bytes
}

// True when the foreground window belongs to this process: the web UI then owns the key.
bool in_own_window(os::WindowSystem& windows)
{
    auto const foreground = windows.foreground_window();
    if (foreground == os::no_window)
        return false;
    return windows.window_thread_process_id(foreground).process == windows.current_process_id();
}

void reset_press(HookGlobals& globals)
{
    globals.hook_state = HookState::Idle;
    globals.by_frontend = false;
    globals.press_time_us = 0;
}

template <class T, class Write>
void unless_poisoned(Guarded<T>& guarded, Write&& write)
{
    if (auto locked = guarded.lock())
        write(**locked);
}

void empty_key_lists()
{
    auto& keys = hotkey_globals();
    unless_poisoned(keys.pressed_keys, [](auto& list) { list.clear(); });
    unless_poisoned(keys.combo_held_modifiers, [](auto& list) { list.clear(); });
}

void inject_tap(os::Input& input, VirtualKey vk)
{
    std::uint32_t const extended = (vk == vk_right_ctrl || vk == vk_right_win) ? os::KEYEVENTF_EXTENDEDKEY : 0;
    os::KeyInput const tap[] = {marked(vk, extended), marked(vk, extended | os::KEYEVENTF_KEYUP)};
    auto const sent = input.send_input(tap);
    if (sent.inserted < 2)
        debug_log_deferred(fmt::format("[HookWindows] inject_alt_tap: WARNING: SendInput returned {}, expected {}",
                                       sent.inserted, 2));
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
    debug_log_deferred(fmt::format("[HookWindows] Hotkey UP: vk=0x{:X}, held={}ms, by_frontend={}, state: ACTIVE -> IDLE",
                                   vk, held, by_frontend));
    send_event(HookEvent::hotkey_up(held, by_frontend));
    if (held < short_press_ms && !by_frontend && !is_alt(vk))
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
            reset_press(globals);
        }
        if (up)
            swallowed_down(vk) = false;
        return os::HookVerdict::Pass;
    }
    if (down) {
        swallowed_down(vk) = true;
        if (globals.hook_state != HookState::Idle)
            return os::HookVerdict::Swallow;   // auto-repeat
        globals.press_time_us = now_us(services.clock);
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
    unless_poisoned(keys.pressed_keys, [&](auto& pressed) { std::erase(pressed, vk); });
    bool const down_was_swallowed = std::exchange(swallowed_down(vk), false);
    if (state != HookState::Active)
        return down_was_swallowed ? os::HookVerdict::Swallow : os::HookVerdict::Pass;   // NOTE: as for presets

    globals.hook_state = HookState::Idle;
    bool const by_frontend = globals.by_frontend.exchange(false);
    auto const held = held_ms(services.clock, globals.press_time_us.exchange(0));
    debug_log_deferred(fmt::format("[HookWindows] Combo RELEASED: vk=0x{:X}, held={}ms, by_frontend={}, state: ACTIVE -> IDLE",
                                   vk, held, by_frontend));
    unless_poisoned(keys.combo_held_modifiers, [&](auto& held_keys) {
        if (std::ranges::any_of(held_keys, is_alt))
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
            return combo_key_up(services, vk);   // NOTE: as for presets, a hook-started press ends here
        if (up && globals.hook_state == HookState::Active) {
            debug_log_deferred(fmt::format(
                "[HookWindows] Combo key vk=0x{:X} UP in our window — resetting ACTIVE state and passing through", vk));
            reset_press(globals);
            empty_key_lists();
        }
        if (up) {
            // NOTE: a key that went down elsewhere and up here must not stay in the pressed list.
            unless_poisoned(keys.pressed_keys, [&](auto& pressed) { std::erase(pressed, vk); });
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

    globals.press_time_us = now_us(services.clock);
    globals.by_frontend = false;
    globals.hook_state = HookState::Active;
    unless_poisoned(keys.combo_held_modifiers, [&](auto& held_keys) {
        held_keys.clear();
        for (auto key : **pressed)
            if (is_modifier(key) && key != vk)
                held_keys.push_back(key);
    });
    debug_log_deferred(fmt::format("[HookWindows] Combo ACTIVATED: vk=0x{:X} completed combo, state: IDLE -> ACTIVE", vk));
    send_event(HookEvent::hotkey_down());
    swallowed_down(vk) = true;
    return os::HookVerdict::Swallow;
}

void hook_thread_main(os::Services& services, Clock& clock, std::promise<void>& id_known)
{
    auto& globals = hook_globals();
    auto& hook = services.keyboard_hook();
    globals.hook_thread_id = hook.current_thread_id();
    id_known.set_value();
    debug_log(fmt::format("[HookWindows] Hook thread started, thread_id={}", globals.hook_thread_id.load()));
    debug_log("[HookWindows] Installing keyboard hook...");
    HookServices const hook_services{services.input(), services.windows(), clock};
    auto installed = hook.install([hook_services](os::KeyEvent const& event) {
        try {
            return hook_proc(hook_services, event);
        } catch (...) {
            return os::HookVerdict::Pass;
        }
    });
    if (!installed) {
        globals.hook_failed = true;
        globals.hook_thread_id = 0;
        debug_log(fmt::format("[HookWindows] CRITICAL: Failed to install keyboard hook: {}", installed.error().text()));
        send_event(HookEvent::hook_failed());
        debug_log("[HookWindows] Hook thread ending");
        return;
    }
    globals.hook_handle = *installed;
    globals.hook_failed = false;
    debug_log(fmt::format("[HookWindows] Keyboard hook installed successfully, handle={:#x}",
                          static_cast<std::uintptr_t>(*installed)));
    send_event(HookEvent::hook_installed());
    debug_log("[HookWindows] Entering message loop...");
    hook.run_message_loop();
    debug_log("[HookWindows] Message loop exited");
    bool const removed = hook.uninstall(globals.hook_handle.exchange(os::HookHandle{}));
    debug_log(fmt::format("[HookWindows] UnhookWindowsHookEx result: {}", removed ? "Ok" : "Err"));
    globals.hook_thread_id = 0;
    debug_log("[HookWindows] Keyboard hook uninstalled and cleaned up");
    debug_log("[HookWindows] Hook thread ending");
}

}  // namespace

HookGlobals& hook_globals()
{
    static auto* globals = new HookGlobals;   // lives for the process: the hook may run during exit
    return *globals;
}

void reset_hook_globals()
{
    auto& globals = hook_globals();
    reset_press(globals);
    globals.event_sender.clear_poison();
    (*globals.event_sender.lock())->reset();
    globals.hook_thread_id = 0;
    globals.hook_handle = os::HookHandle{};
    globals.hook_failed = false;
    globals.hands_free = false;
    globals.swallowed_down.fill(false);
}

std::string_view hook_state_name(HookState state)
{
    switch (static_cast<std::uint8_t>(state)) {
    case 0:
        return "IDLE";
    case 1:
        return "RECORDING";
    case 2:
        return "CANCELLED";
    default:
        return "?";
    }
}

os::HookVerdict hook_proc(HookServices const& services, os::KeyEvent const& event)
{
    if (event.extra_info == hook_injection_marker || (event.flags & (os::LLKHF_INJECTED | os::LLKHF_LOWER_IL_INJECTED)))
        return os::HookVerdict::Pass;
    bool legacy = true;
    if (auto combo = hotkey_globals().combo_config.lock())
        legacy = (*combo)->legacy_mode;
    return legacy ? legacy_event(services, event) : combo_event(services, event);
}

void send_event(HookEvent event)
{
    auto sender = hook_globals().event_sender.lock();
    if (!sender || !**sender) {
        debug_log_deferred("[HookWindows] WARNING: send_event called but EVENT_SENDER is None");
        return;
    }
    if (auto sent = (**sender)->send(event); !sent)
        debug_log_deferred(fmt::format("[HookWindows] ERROR: send_event failed: {}", sent.error()));
}

HookEventReceiver start_hook(os::Services& services, Clock& clock)
{
    auto [sender, receiver] = hook_event_channel();
    auto& globals = hook_globals();
    globals.hook_failed = false;
    if (auto slot = globals.event_sender.lock())
        (*slot)->emplace(sender);
    auto& thread = hook_thread();
    if (thread.joinable())
        thread.detach();   // an earlier hook thread that nobody stopped; it ends with its loop
    // NOTE: waits until the thread's id is known, so that a stop_hook right after start-up can
    // always reach the thread and the exit never waits for a loop that nobody asked to end.
    std::promise<void> id_known;
    auto known = id_known.get_future();
    thread = std::thread([&services, &clock, &id_known] {
        try {
            hook_thread_main(services, clock, id_known);
        } catch (std::exception const& failure) {
            debug_log(fmt::format("[HookWindows] Hook thread failed: {}", failure.what()));
        }
    });
    known.wait();
    return std::move(receiver);
}

void stop_hook(os::KeyboardHook& hook)
{
    debug_log("[HookWindows] stop_hook called, starting cleanup...");
    debug_log("[HookWindows] Resetting all state variables");
    auto& globals = hook_globals();
    reset_press(globals);
    auto const thread = globals.hook_thread_id.load();
    if (thread == 0) {
        debug_log("[HookWindows] No hook thread running");
    } else {
        debug_log(fmt::format("[HookWindows] Sending WM_QUIT to hook thread {}", thread));
        auto const posted = hook.post_quit(thread);
        debug_log(fmt::format("[HookWindows] PostThreadMessageW result: {}", posted ? "Ok(())" : posted.error().text()));
    }
    debug_log("[HookWindows] stop_hook cleanup completed");
}

void join_hook_thread()
{
    if (auto& thread = hook_thread(); thread.joinable())
        thread.join();
    if (auto slot = hook_globals().event_sender.lock())
        (*slot)->reset();
}

void set_state_recording_by_frontend(Clock& clock)
{
    debug_log("[HookWindows] set_state_recording_by_frontend: IDLE -> ACTIVE (by_frontend=true)");
    auto& globals = hook_globals();
    globals.hook_state = HookState::Active;
    globals.by_frontend = true;
    globals.press_time_us = now_us(clock);
}

void reset_all_state()
{
    debug_log("[HookWindows] Resetting all state");
    auto& globals = hook_globals();
    reset_press(globals);
    globals.hook_failed = false;
    empty_key_lists();
}

void force_release_hotkey(os::Input& input)
{
    debug_log("[HookWindows] force_release_hotkey called");
    auto& globals = hook_globals();
    auto const old = globals.hook_state.exchange(HookState::Idle);
    globals.press_time_us = 0;
    globals.by_frontend = false;
    debug_log(fmt::format("[HookWindows] State reset: {} -> IDLE", old == HookState::Active ? "ACTIVE" : "IDLE"));
    auto& keys = hotkey_globals();
    for (VirtualKey vk : {keys.primary_vk.load(), keys.secondary_vk.load()})
        if (vk != 0)
            send_synthetic_keyup(input, vk);
    unless_poisoned(keys.combo_held_modifiers, [&](auto& held) {
        for (auto vk : held)
            send_synthetic_keyup(input, vk);
        held.clear();
    });
    unless_poisoned(keys.pressed_keys, [](auto& pressed) { pressed.clear(); });
    debug_log("[HookWindows] force_release_hotkey completed");
}

bool ensure_hotkey_released(os::Input& input, Clock& clock)
{
    auto& keys = hotkey_globals();
    bool released = false;
    auto const is_down = [&](VirtualKey vk) { return vk != 0 && input.async_key_state(vk) < 0; };
    auto const release = [&](VirtualKey vk, std::string_view what) {
        debug_log(fmt::format("[HookWindows] ensure_hotkey_released: {} VK 0x{:X} stuck, sending synthetic keyup", what, vk));
        send_synthetic_keyup(input, vk);
        released = true;
    };
    if (VirtualKey const primary = keys.primary_vk; is_down(primary))
        release(primary, "primary");
    if (VirtualKey const secondary = keys.secondary_vk; is_down(secondary))
        release(secondary, "secondary");
    if (auto combo = keys.combo_config.lock(); combo && !(*combo)->legacy_mode) {
        for (auto const& pair : (*combo)->modifier_vks) {
            for (VirtualKey vk : {pair.vk, pair.alternate_vk}) {
                if (!is_down(vk))
                    continue;
                debug_log(fmt::format(
                    "[HookWindows] ensure_hotkey_released: combo modifier VK 0x{:X} stuck, sending synthetic keyup", vk));
                if (is_alt(vk))
                    inject_cancel_alt_menu(input);
                send_synthetic_keyup(input, vk);
                released = true;
            }
        }
        if (is_down((*combo)->trigger_vk))
            release((*combo)->trigger_vk, "combo trigger");
    }
    if (released)
        clock.sleep_for(stuck_key_pause);
    return released;
}

void send_synthetic_keyup(os::Input& input, VirtualKey vk)
{
    if (vk == 0)
        return;
    bool const extended = vk == vk_right_win || vk == vk_right_ctrl || vk == vk_right_alt;
    os::KeyInput const up[] = {marked(vk, os::KEYEVENTF_KEYUP | (extended ? os::KEYEVENTF_EXTENDEDKEY : 0))};
    auto const sent = input.send_input(up);
    debug_log_deferred(fmt::format("[HookWindows] send_synthetic_keyup: vk=0x{:X}, extended={}, SendInput returned {}", vk,
                                   extended, sent.inserted));
}

void inject_cancel_alt_menu(os::Input& input)
{
    os::KeyInput const tap[] = {marked(vk_control, 0), marked(vk_control, os::KEYEVENTF_KEYUP)};
    auto const sent = input.send_input(tap);
    debug_log_deferred(
        fmt::format("[HookWindows] inject_cancel_alt_menu: Ctrl tap injected (SendInput returned {})", sent.inserted));
}

}  // namespace tovi::hook
