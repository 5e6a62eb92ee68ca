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

// Fails with "Failed to write to clipboard: {}" when the text cannot be put on the clipboard, and
// with "Failed to paste: ..." when Ctrl+V could not go out alone (a modifier still held) or neither
// Ctrl+V nor WM_PASTE could be delivered; then the user's clipboard is put back at once, since the
// caller shows the words instead.
std::expected<void, Error> paste_text(os::Services& services, Clock& clock, std::string_view text);
// Pastes over the selection, which is still selected when Ctrl+V arrives.
std::expected<void, Error> replace_selection(os::Services& services, Clock& clock, std::string_view text);

// Command `simulate_paste`, argument "text".
std::expected<void, Error> simulate_paste(os::Services& services, Clock& clock, std::string_view text);

}  // namespace tovi::platform
