#include "hook/hook_internals.h"
#include "hook/hotkey_state.h"
#include "hook/keyboard_hook.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <optional>

namespace tovi::hook {

using log::debug_log_deferred;

namespace {
constexpr auto stuck_key_pause = std::chrono::milliseconds(20);
}  // namespace

os::KeyInput detail::marked(VirtualKey vk, std::uint32_t flags)
{
    return {
        .vk = static_cast<std::uint16_t>(vk), .scan = 0, .flags = flags, .time = 0, .extra_info = os::INJECTION_MARKER};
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
    std::vector<VirtualKey> held;  // taken out first: the hook procedure never waits for the injections
    detail::unless_poisoned(keys.combo_held_modifiers, [&](auto& list) { held.swap(list); });
    for (auto vk : held)
        send_synthetic_keyup(input, vk);
    detail::unless_poisoned(keys.pressed_keys, [](auto& pressed) { pressed.clear(); });
    debug_log("[HookWindows] force_release_hotkey completed");
}

bool ensure_hotkey_released(os::Input& input, Clock& clock)
{
    auto& keys = hotkey_globals();
    bool released = false;
    auto const is_down = [&](VirtualKey vk) { return vk != 0 && input.async_key_state(vk) < 0; };
    auto const release = [&](VirtualKey vk, std::string_view what) {
        debug_log(
            fmt::format("[HookWindows] ensure_hotkey_released: {} VK 0x{:X} stuck, sending synthetic keyup", what, vk));
        send_synthetic_keyup(input, vk);
        released = true;
    };
    if (VirtualKey const primary = keys.primary_vk; is_down(primary))
        release(primary, "primary");
    if (VirtualKey const secondary = keys.secondary_vk; is_down(secondary))
        release(secondary, "secondary");
    // NOTE: the configuration is copied and the lock released before injecting, so the hook
    // procedure, which reads it on every key event, never waits for these injections.
    std::optional<ComboConfig> combo;
    if (auto locked = keys.combo_config.lock(); locked && !(*locked)->legacy_mode)
        combo = **locked;
    if (combo) {
        for (auto const& pair : combo->modifier_vks) {
            for (VirtualKey vk : {pair.vk, pair.alternate_vk}) {
                if (!is_down(vk))
                    continue;
                debug_log(fmt::format(
                    "[HookWindows] ensure_hotkey_released: combo modifier VK 0x{:X} stuck, sending synthetic keyup",
                    vk));
                if (detail::is_alt(vk))
                    inject_cancel_alt_menu(input);
                send_synthetic_keyup(input, vk);
                released = true;
            }
        }
        if (is_down(combo->trigger_vk))
            release(combo->trigger_vk, "combo trigger");
    }
    if (released)
        clock.sleep_for(stuck_key_pause);
    return released;
}

void send_synthetic_keyup(os::Input& input, VirtualKey vk)
{
    if (vk == 0)
        return;
    bool const extended = vk == os::vk::right_win || vk == os::vk::right_control || vk == os::vk::right_menu;
    os::KeyInput const up[] = {
        detail::marked(vk, os::keyeventf::key_up | (extended ? os::keyeventf::extended_key : 0))};
    auto const sent = input.send_input(up);
    debug_log_deferred(fmt::format("[HookWindows] send_synthetic_keyup: vk=0x{:X}, extended={}, SendInput returned {}",
                                   vk, extended, sent.inserted));
}

void inject_cancel_alt_menu(os::Input& input)
{
    os::KeyInput const tap[] = {detail::marked(os::vk::control, 0),
                                detail::marked(os::vk::control, os::keyeventf::key_up)};
    auto const sent = input.send_input(tap);
    debug_log_deferred(
        fmt::format("[HookWindows] inject_cancel_alt_menu: Ctrl tap injected (SendInput returned {})", sent.inserted));
}

}  // namespace tovi::hook
