#pragma once
// The recording pill near the bottom of the screen. Any thread may call these; the framework carries
// the window operations out on the main thread and never makes the caller wait for it.

#include "framework/app.h"

#include <string_view>

namespace tovi {

inline constexpr std::string_view toast_label = "toast";
inline constexpr std::string_view toast_status_event = "toast-status";

namespace toast_status {
inline constexpr std::string_view recording = "recording";
inline constexpr std::string_view recording_handsfree = "recording-handsfree";
inline constexpr std::string_view processing = "processing";
inline constexpr std::string_view hidden = "hidden";
inline constexpr std::string_view login_dots = "login-dots";
}  // namespace toast_status

// The toast's top edge lies this far (logical pixels) above the monitor's bottom edge.
inline constexpr double toast_distance = 120;

void show_toast(framework::AppHandle const& app, std::string_view status);
void hide_toast(framework::AppHandle const& app);
// Command: hides the toast for the web UI.
void hide_toast_window(framework::AppHandle const& app);

}  // namespace tovi
