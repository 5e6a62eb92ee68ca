#include "lib/tray.h"

#include "audio/stream_setup.h"
#include "lib/app_state.h"
#include "lib/device_watcher.h"
#include "lib/interface_commands.h"
#include "lib/main_window.h"
#include "lib/platform.h"
#include "lib/shutdown.h"
#include "lib/tray_translations.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <array>

namespace tovi {
namespace {

using framework::CheckMenuItem;
using framework::MenuItem;
using framework::MenuSeparator;
using framework::Submenu;

constexpr std::string_view mic_prefix = "mic:";

std::string app_name(framework::AppHandle const& app)
{
    auto const& name = app.context().product_name;
    return name.empty() ? "ToviMark" : name;
}

std::string text(framework::AppHandle const& app, std::string_view key)
{
    auto const name = app_name(app);
    std::array<TextArgument, 2> const arguments{{{"app_name", name}, {"version", app_version}}};
    return translate_with(key, arguments);
}

// One check item per device that can record, in the engine's order. The chosen device carries the
// mark; with none chosen, the default device does.
std::vector<framework::MenuEntry> microphone_entries(framework::AppHandle const& app)
{
    std::optional<std::string> selected;
    if (auto chosen = app_state(app).selected_input_device.lock())
        selected = **chosen;
    std::vector<framework::MenuEntry> entries;
    auto const devices = audio::list_audio_input_devices(platform_of(app).os.audio_engine());
    if (!devices)
        return entries;
    for (auto const& device : *devices) {
        bool const checked = selected ? *selected == device.name : device.is_default;
        entries.emplace_back(CheckMenuItem{fmt::format("{}{}", mic_prefix, device.name), device.name, true, checked});
    }
    return entries;
}

}  // namespace

std::string tray_tooltip(framework::AppHandle const& app) { return text(app, "tray.tooltip"); }

std::expected<framework::Menu, Error> build_tray_menu(framework::AppHandle const& app)
{
    return framework::Menu{
        MenuItem{"homepage", text(app, "tray.homepage")},
        MenuItem{"feedback", text(app, "tray.feedback")},
        MenuSeparator{},
        MenuItem{"settings", text(app, "tray.settings")},
        Submenu{text(app, "tray.select_mic"), true, microphone_entries(app)},
        MenuSeparator{},
        MenuItem{"version", text(app, "tray.version"), false},
        MenuItem{"check_update", text(app, "tray.check_update")},
        MenuSeparator{},
        MenuItem{"quit", text(app, "tray.quit")},
    };
}

std::expected<void, Error> create_system_tray(framework::AppHandle const& app)
{
    // The watcher runs even if the icon cannot be created.
    background_threads(app).start([app](StopSignal const& stop) { tray_device_watcher(app, stop); });

    auto menu = build_tray_menu(app);
    if (!menu)
        return std::unexpected(menu.error());
    framework::TrayConfig config{
        .id = std::string(tray_id),
        .icon = app.context().default_window_icon,
        .tooltip = tray_tooltip(app),
        .menu = std::move(*menu),
        .show_menu_on_left_click = false,
        // The host keeps these for the life of the icon; a strong handle would keep the app alive.
        .on_menu_event =
            [weak = app.weak()](std::string const& id) {
                if (auto app = weak.lock())
                    on_tray_menu_event(*app, id);
            },
        .on_icon_event =
            [weak = app.weak()](framework::TrayIconEvent const& event) {
                if (auto app = weak.lock())
                    on_tray_icon_event(*app, event);
            },
    };
    if (auto created = app.create_tray(std::move(config)); !created)
        return created;
    // Without a tray host the program runs on, reachable through a second launch.
    if (auto const missing = app.tray_not_shown(std::string(tray_id)))
        debug_log(fmt::format("[App] System tray not shown: {}", *missing));
    else
        debug_log("[App] System tray created");
    return {};
}

void refresh_tray_menu(framework::AppHandle const& app)
{
    if (auto menu = build_tray_menu(app))
        (void)app.set_tray_menu(std::string(tray_id), std::move(*menu));
}

void on_tray_icon_event(framework::AppHandle const& app, framework::TrayIconEvent const& event)
{
    using framework::TrayIconEvent;
    if (event.kind == TrayIconEvent::Kind::Click && event.button == framework::MouseButton::Left &&
        event.button_state == framework::MouseButtonState::Up)
        bring_main_window_to_front(app);
}

void on_tray_menu_event(framework::AppHandle const& app, std::string const& menu_id)
{
    if (menu_id.starts_with(mic_prefix)) {
        auto const name = menu_id.substr(mic_prefix.size());
        debug_log(fmt::format("[Tray] Microphone selected: {}", name));
        if (auto selected = app_state(app).selected_input_device.lock())
            **selected = name;
        (void)app.emit("mic-selected", name);
        refresh_tray_menu(app);
        return;
    }
    if (menu_id == "quit") {
        debug_log("[Tray] Quit requested");
        cleanup_on_exit(app);
        app.exit(0);
        return;
    }
    if (menu_id == "check_update") {
        debug_log("[Tray] Check for updates requested");
        (void)app.emit_to(std::string(main_label), "check-for-updates");
        bring_main_window_to_front(app);
        return;
    }
    struct Announcement {
        std::string_view id, log, event;
    };
    constexpr Announcement announcements[] = {
        {"feedback", "[Tray] Feedback requested", "open-feedback"},
        {"homepage", "[Tray] Homepage requested", "open-homepage"},
        {"settings", "[Tray] Settings requested", "open-settings"},
    };
    for (auto const& announcement : announcements) {
        if (menu_id != announcement.id)
            continue;
        debug_log(announcement.log);
        (void)app.emit(std::string(announcement.event));
        bring_main_window_to_front(app);
        return;
    }
}

void set_app_language(framework::AppHandle const& app, std::string const& lang)
{
    debug_log(fmt::format("[i18n] Setting app language to: {}", lang));
    set_current_locale(lang);
    auto menu = build_tray_menu(app);
    if (!menu || !app.has_tray(std::string(tray_id)))
        return;
    (void)app.set_tray_menu(std::string(tray_id), std::move(*menu));
    (void)app.set_tray_tooltip(std::string(tray_id), tray_tooltip(app));
    debug_log(fmt::format("[i18n] Tray menu updated for language: {}", lang));
}

}  // namespace tovi
