#pragma once
// Consoles and terminal emulators, known by their window class. Ctrl+C there interrupts the program
// running in them, so the selection probe never sends it; and most paste with another chord than
// Ctrl+V, which the shell takes as its literal-next key. Any thread.

#include "os/window_system.h"

#include <optional>
#include <string_view>

namespace tovi::platform {

enum class PasteKeys {
    CtrlV,
    CtrlShiftV,
    ShiftInsert,
    None,  // no key pastes the clipboard (only the mouse, or the primary selection): show the words instead
};

// The keys that paste into a window of this class; none when the class is not a terminal's.
std::optional<PasteKeys> terminal_paste_keys(std::string_view window_class);

// The paste keys of `window`'s terminal, none when it is not a terminal (or there is no window).
std::optional<PasteKeys> terminal_of(os::WindowSystem& windows, os::WindowHandle window);

std::string_view paste_keys_name(PasteKeys keys);

}  // namespace tovi::platform
