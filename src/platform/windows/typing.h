#pragma once
// Command `type_text`: types text as keystrokes into the focused window, leaving the clipboard
// alone. Runs synchronously on the main thread.

#include "base/clock.h"
#include "base/error.h"
#include "os/services.h"

#include <expected>
#include <string_view>

namespace tovi::platform {

std::expected<void, Error> type_text(os::Services& services, Clock& clock, std::string_view text);

}  // namespace tovi::platform
