#pragma once
// The older recording commands: record and stop without the dictation machinery (no selection,
// no processing flag, no recognition). The stopped recording becomes the last recording.
// Synchronous commands on the main thread.

#include "framework/app.h"

#include <expected>
#include <string>

namespace tovi::session {

std::expected<void, std::string> start_recording(framework::AppHandle const& app);
// The recording's duration in seconds; 0 when nothing was recording.
std::expected<float, std::string> stop_recording(framework::AppHandle const& app);

}  // namespace tovi::session
