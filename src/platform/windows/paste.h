#pragma once
// Putting text into the application with the foreground: the clipboard and a synthetic Ctrl+V, the
// user's clipboard written back 800 ms later. Called by the recognition pipeline on a worker thread
// (`paste_text`, `replace_selection`) and by the `simulate_paste` command on the main thread; each
// blocks its caller for the paste's waits (at least 230 ms).

#include "base/clock.h"
#include "base/error.h"
#include "os/services.h"

#include <expected>
#include <string_view>

namespace tovi::platform {

// The keys are Ctrl+V, or a terminal's own (terminals.h). Fails with "Failed to write to clipboard: {}"
// when the text cannot be put on the clipboard, and with "Failed to paste: ..." when the keys could
// not go out alone (a modifier still held), neither they nor WM_PASTE could be delivered, the
// terminal takes no paste from the keyboard, or the target did not ask for the clipboard's text
// within a second (it took the keys for something else); then the user's clipboard is put back at
// once, since the caller shows the words instead. Where a read of the clipboard cannot be seen (a
// viewer rendered the text first), the keys going out count as the paste.
std::expected<void, Error> paste_text(os::Services& services, Clock& clock, std::string_view text);
// Pastes over the selection, which is still selected when Ctrl+V arrives.
std::expected<void, Error> replace_selection(os::Services& services, Clock& clock, std::string_view text);

// Command `simulate_paste`, argument "text".
std::expected<void, Error> simulate_paste(os::Services& services, Clock& clock, std::string_view text);

}  // namespace tovi::platform
