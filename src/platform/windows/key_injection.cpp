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

std::array<os::KeyInput, 4> ctrl_chord(std::uint16_t vk)
{
    return {key_down(os::vk::control), key_down(vk), key_up(vk), key_up(os::vk::control)};
}

void keybd_event(os::Input& input, os::KeyInput const& key)
{
    input.keybd_event(static_cast<std::uint8_t>(key.vk), 0, key.flags, key.extra_info);
}

ChordResult send_ctrl_chord(os::Input& input, os::WindowSystem& windows, std::uint16_t vk, std::uint32_t message)
{
    auto const chord = ctrl_chord(vk);
    ChordResult result{.sent = input.send_input(chord)};
    if (result.sent.inserted >= chord.size())
        return result;
    // SendInput inserts a prefix of the batch: from two events on, the key itself went down.
    if (result.sent.inserted >= 2) {
        for (std::size_t i = result.sent.inserted; i < chord.size(); ++i)
            keybd_event(input, chord[i]);
        result.fallback = ChordFallback::CompletedKeys;
        return result;
    }
    if (result.sent.inserted == 1)
        keybd_event(input, chord[3]);  // Ctrl went down alone: do not leave it held
    result.window = windows.foreground_window();
    if (result.window == os::no_window)
        result.fallback = ChordFallback::NoWindow;
    else if (windows.post_message(result.window, message, 0, 0))
        result.fallback = ChordFallback::MessagePosted;
    else
        result.fallback = ChordFallback::MessageRefused;
    return result;
}

std::string hex(std::uintptr_t value) { return fmt::format("0x{:X}", value); }

}  // namespace tovi::platform
