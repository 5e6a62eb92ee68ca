#pragma once
// Reads the selected text of the focused control and judges whether it takes text: UI Automation
// first, then rules for known applications, then, where they call for it, the Ctrl+C probe. Runs
// on the selection probe thread, or on the main thread for the `get_selected_text` command.

#include "base/clock.h"
#include "focus/editability.h"
#include "os/services.h"

#include <string>

namespace tovi::focus {

// Never fails; blocks for a UI Automation query plus, when it runs, the Ctrl+C probe.
SelectionInfo get_selected_text_with_info(os::Services& services, Clock& clock);

// Command `get_selected_text`: the selected text, or an empty string.
std::string get_selected_text(os::Services& services, Clock& clock);

}  // namespace tovi::focus
