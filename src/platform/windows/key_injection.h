#pragma once
// Building and sending the synthetic keys of a paste, a copy and typing. Every event carries
// os::INJECTION_MARKER so that the program's own keyboard hook lets it through.

#include "os/input.h"
#include "os/window_system.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tovi::platform {

// Every modifier the trigger or the user may still hold, both sides of each: with any of them down
// Ctrl+V or Ctrl+C becomes another chord (Ctrl+Alt+V, Ctrl+Shift+C, Win+Ctrl+V) and never arrives.
inline constexpr std::uint16_t modifier_keys[] = {
    os::vk::control,      os::vk::shift,  // first, as ever: the generic keys
    os::vk::left_control, os::vk::right_control, os::vk::left_shift, os::vk::right_shift, os::vk::left_menu,
    os::vk::right_menu,   os::vk::menu,          os::vk::left_win,   os::vk::right_win,
};
bool is_extended_key(std::uint16_t vk);
// The key-ups of every modifier key, preceded by a key no layout uses when a Windows key is held:
// a Windows key released with nothing pressed since it went down opens the Start menu.
std::vector<os::KeyInput> modifier_release(os::Input& input);

os::KeyInput key_down(std::uint16_t vk);
os::KeyInput key_up(std::uint16_t vk, std::uint32_t extra_flags = 0);
// The modifiers down in order, the key down and up, the modifiers up in reverse order.
std::vector<os::KeyInput> chord(std::span<std::uint16_t const> modifiers, std::uint16_t vk);
// The legacy single-event call for one prepared event.
void keybd_event(os::Input& input, os::KeyInput const& key);

// What became of a Ctrl chord whose SendInput fell short.
enum class ChordFallback {
    None,            // SendInput inserted every event
    CompletedKeys,   // the key went down; only the missing key-ups were sent, so the action is not repeated
    MessagePosted,   // the key never went down; the window message was posted instead
    NoWindow,        // ...but nothing has the foreground
    MessageRefused,  // ...but the window would not take the message (higher rights, gone)
};

struct ChordResult {
    os::SendResult sent = {};
    ChordFallback fallback = ChordFallback::None;
    os::WindowHandle window = os::no_window;  // where the message went, for the fallbacks that post one
    bool delivered() const { return fallback != ChordFallback::NoWindow && fallback != ChordFallback::MessageRefused; }
};

// Sends the chord with one SendInput call. When it falls short, exactly one fallback follows: a
// partly inserted chord whose key went down is completed with the missing key-ups; otherwise the
// modifiers left down are released and `message` is posted to the foreground window. Sending the
// whole chord again, or both the keys and the message, would paste (or copy) twice.
ChordResult send_chord(os::Input& input, os::WindowSystem& windows, std::span<std::uint16_t const> modifiers,
                       std::uint16_t vk, std::uint32_t message);
ChordResult send_ctrl_chord(os::Input& input, os::WindowSystem& windows, std::uint16_t vk, std::uint32_t message);

// "0x" and upper-case hexadecimal without leading zeros, as window handles are logged.
std::string hex(std::uintptr_t value);
inline std::string hex(os::WindowHandle window) { return hex(os::raw(window)); }

}  // namespace tovi::platform
