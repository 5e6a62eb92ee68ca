#include "platform/windows/key_injection.h"

#include "os/injection_marker.h"

#include <fmt/format.h>

namespace tovi::platform {

bool is_extended_key(std::uint16_t vk)
{
    return vk == os::vk::right_control || vk == os::vk::right_menu || vk == os::vk::left_win || vk == os::vk::right_win;
}

std::vector<os::KeyInput> modifier_release(os::Input& input)
{
    std::vector<os::KeyInput> keys;
    if (input.async_key_state(os::vk::left_win) < 0 || input.async_key_state(os::vk::right_win) < 0) {
        keys.push_back(key_down(os::vk::unassigned));
        keys.push_back(key_up(os::vk::unassigned));
    }
    for (auto const vk : modifier_keys)
        keys.push_back(key_up(vk, is_extended_key(vk) ? os::keyeventf::extended_key : 0));
    return keys;
}

os::KeyInput key_down(std::uint16_t vk)
{
    return os::KeyInput{.vk = vk, .scan = 0, .flags = 0, .time = 0, .extra_info = os::INJECTION_MARKER};
}

os::KeyInput key_up(std::uint16_t vk, std::uint32_t extra_flags)
{
    return os::KeyInput{.vk = vk,
                        .scan = 0,
                        .flags = os::keyeventf::key_up | extra_flags,
                        .time = 0,
                        .extra_info = os::INJECTION_MARKER};
}

void keybd_event(os::Input& input, os::KeyInput const& key)
{
    input.keybd_event(static_cast<std::uint8_t>(key.vk), 0, key.flags, key.extra_info);
}

std::vector<os::KeyInput> chord(std::span<std::uint16_t const> modifiers, std::uint16_t vk)
{
    // Insert has a twin on the number pad: the extended flag names the one of the editing block.
    std::uint32_t const extended = vk == os::vk::insert ? os::keyeventf::extended_key : 0;
    std::vector<os::KeyInput> events;
    for (auto const modifier : modifiers)
        events.push_back(key_down(modifier));
    events.push_back(key_down(vk));
    events.back().flags |= extended;
    events.push_back(key_up(vk, extended));
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        events.push_back(key_up(*it));
    return events;
}

ChordResult send_chord(os::Input& input, os::WindowSystem& windows, std::span<std::uint16_t const> modifiers,
                       std::uint16_t vk, std::uint32_t message)
{
    auto const events = chord(modifiers, vk);
    ChordResult result{.sent = input.send_input(events)};
    if (result.sent.inserted >= events.size())
        return result;
    // SendInput inserts a prefix of the batch: past the modifiers, the key itself went down.
    if (result.sent.inserted > modifiers.size()) {
        for (std::size_t i = result.sent.inserted; i < events.size(); ++i)
            keybd_event(input, events[i]);
        result.fallback = ChordFallback::CompletedKeys;
        return result;
    }
    // Modifiers that went down alone must not stay held.
    for (std::size_t i = result.sent.inserted; i-- > 0;)
        keybd_event(input, key_up(modifiers[i]));
    result.window = windows.foreground_window();
    if (result.window == os::no_window)
        result.fallback = ChordFallback::NoWindow;
    else if (windows.post_message(result.window, message, 0, 0))
        result.fallback = ChordFallback::MessagePosted;
    else
        result.fallback = ChordFallback::MessageRefused;
    return result;
}

ChordResult send_ctrl_chord(os::Input& input, os::WindowSystem& windows, std::uint16_t vk, std::uint32_t message)
{
    std::uint16_t const control[] = {os::vk::control};
    return send_chord(input, windows, control, vk, message);
}

std::string hex(std::uintptr_t value) { return fmt::format("0x{:X}", value); }

}  // namespace tovi::platform
