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
// A terminal gets no Ctrl+C (it would interrupt its program): its selection is the one the desktop
// hands out for its window, if any.
std::optional<std::string> copy_selection_via_clipboard(os::Services& services, Clock& clock);

}  // namespace tovi::platform
