#pragma once
// Bringing the main window to the front for the tray, the show_main_window command, a second launch
// and the closing of the onboarding window. Any thread.

#include "framework/app.h"

#include <string_view>

namespace tovi {

inline constexpr std::string_view main_label = "main";

void bring_main_window_to_front(framework::AppHandle const& app);
// Command.
void show_main_window(framework::AppHandle const& app);

}  // namespace tovi
