#pragma once
// Virtual-key codes against X keysyms and keycodes. The hook reports the side-specific modifier
// keys (left/right Shift, Ctrl, Alt) as the system's low-level hook does; injecting a generic
// modifier presses its left key. Scan codes follow the PC keyboard: an evdev keycode is the
// kernel's key number plus 8, and the kernel numbers the main block by its set-1 scan code;
// the navigation block and the right-hand modifiers carry the extended flag.

#include <cstdint>
#include <optional>
#include <vector>

namespace tovi::os::lnx {

using KeySym = unsigned long;  // X's KeySym
using KeyCode = std::uint8_t;  // X's KeyCode

// The keysym to press for a virtual key; none for keys without an X counterpart.
std::optional<KeySym> keysym_for_vk(std::uint32_t vk);
// Every keysym a layout may put the virtual key on, the preferred first (Right Alt is
// ISO_Level3_Shift where the layout has a third level).
std::vector<KeySym> keysyms_for_vk(std::uint32_t vk);
// The virtual key of a keysym at its key's first level; 0 when none matches.
std::uint32_t vk_for_keysym(KeySym keysym);

struct ScanCode {
    std::uint32_t code = 0;
    bool extended = false;
    friend bool operator==(ScanCode const&, ScanCode const&) = default;
};
// The scan code of an evdev keycode; code 0 for keys the PC keyboard does not have.
ScanCode scan_for_keycode(KeyCode keycode);

// The keysym that types one Unicode code point when a key carries it.
KeySym keysym_for_code_point(char32_t code_point);

}  // namespace tovi::os::lnx
