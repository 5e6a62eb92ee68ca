#pragma once
// The Ctrl+C probe: copies the focused application's selection through the clipboard and puts the
// user's clipboard back at once. Called by the selection reader on its probe thread, or on the main
// thread for the `get_selected_text` command; blocks for 180 to 260 ms.

#include "base/clock.h"
#include "os/services.h"

#include <optional>
#include <string>

namespace tovi::platform {

// The copied text, or none when nothing non-empty could be read. Never fails. The text is never logged.
std::optional<std::string> copy_selection_via_clipboard(os::Services& services, Clock& clock);

// Console-like windows treat Ctrl+C as an interrupt of the program they run.
bool is_console_window(os::WindowSystem& windows, os::WindowHandle window);

}  // namespace tovi::platform
