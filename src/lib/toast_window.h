#pragma once
// The recording pill near the bottom of the screen. Any thread may call these; the framework carries
// the window operations out on the main thread and never makes the caller wait for it.

#include "dictation/surfaces.h"
#include "framework/app.h"

#include <string_view>

namespace tovi {

inline constexpr std::string_view toast_label = "toast";
using dictation::toast_status_event;
namespace toast_status = dictation::toast_status;

// The toast's top edge lies this far (logical pixels) above the monitor's bottom edge.
inline constexpr double toast_distance = 120;

void show_toast(framework::AppHandle const& app, std::string_view status);
void hide_toast(framework::AppHandle const& app);
// Command: hides the toast for the web UI.
void hide_toast_window(framework::AppHandle const& app);

}  // namespace tovi
