#pragma once
// The notification-area icon: a left click brings the main window forward, the context menu offers
// the home page, feedback, settings, the microphone, the version, an update check and quitting. The
// menu is rebuilt whole on a microphone choice, a device change and a language change. Main thread.

#include "framework/app.h"

#include <string_view>

namespace tovi {

inline constexpr std::string_view tray_id = "main-tray";

std::expected<void, Error> create_system_tray(framework::AppHandle const& app);
std::expected<framework::Menu, Error> build_tray_menu(framework::AppHandle const& app);
// Errors are dropped: the previous menu stays.
void refresh_tray_menu(framework::AppHandle const& app);
void on_tray_icon_event(framework::AppHandle const& app, framework::TrayIconEvent const& event);
void on_tray_menu_event(framework::AppHandle const& app, std::string const& menu_id);

// The tooltip in the current language.
std::string tray_tooltip(framework::AppHandle const& app);

// Command: switches the interface language and rebuilds the tray's texts.
void set_app_language(framework::AppHandle const& app, std::string const& lang);

}  // namespace tovi
