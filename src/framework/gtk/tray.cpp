#include "framework/gtk/tray.h"

#include <X11/Xlib.h>
#include <fmt/format.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

namespace tovi::framework::gtk {

struct IndicatorTrays::Tray {
    TrayConfig config;
    AppIndicator* indicator = nullptr;
    ~Tray()
    {
        if (indicator)
            g_object_unref(indicator);
    }
};

namespace {

struct Activation {
    std::function<void(std::string const&)> const* handler;
    std::string id;
};

GtkWidget* build_menu(std::vector<MenuEntry> const& entries, std::function<void(std::string const&)> const& handler)
{
    auto* menu = gtk_menu_new();
    auto const connect = [&](GtkWidget* item, std::string const& id) {
        g_signal_connect_data(
            item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                auto const& activation = *static_cast<Activation*>(data);
                if (*activation.handler)
                    (*activation.handler)(activation.id);
            }),
            new Activation{&handler, id}, +[](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
            GConnectFlags{});
    };
    for (auto const& entry : entries) {
        GtkWidget* item = nullptr;
        if (auto const* plain = std::get_if<MenuItem>(&entry)) {
            item = gtk_menu_item_new_with_label(plain->text.c_str());
            gtk_widget_set_sensitive(item, plain->enabled);
            connect(item, plain->id);
        } else if (auto const* check = std::get_if<CheckMenuItem>(&entry)) {
            item = gtk_check_menu_item_new_with_label(check->text.c_str());
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), check->checked);  // before connecting
            gtk_widget_set_sensitive(item, check->enabled);
            connect(item, check->id);
        } else if (std::holds_alternative<MenuSeparator>(entry)) {
            item = gtk_separator_menu_item_new();
        } else {
            auto const& sub = std::get<Submenu>(entry);
            item = gtk_menu_item_new_with_label(sub.text.c_str());
            gtk_widget_set_sensitive(item, sub.enabled);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build_menu(sub.items, handler));
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    return menu;
}

bool has_session_bus()
{
    GError* error = nullptr;
    auto* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    g_clear_error(&error);
    if (!bus)
        return false;
    g_object_unref(bus);
    return true;
}

bool name_has_owner(char const* name)
{
    auto* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    auto* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                              G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    g_object_unref(bus);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    return owned;
}

// An indicator shows through a status-notifier host on the session bus, or falls back to an icon
// in a system tray on the X screen.
bool tray_host_runs()
{
    if (name_has_owner("org.kde.StatusNotifierWatcher"))
        return true;
    auto* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display))
        return false;
    auto* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    auto const selection =
        fmt::format("_NET_SYSTEM_TRAY_S{}", gdk_x11_screen_get_screen_number(gdk_screen_get_default()));
    return XGetSelectionOwner(xdisplay, XInternAtom(xdisplay, selection.c_str(), False)) != None;
}

}  // namespace

IndicatorTrays::IndicatorTrays() = default;

IndicatorTrays::~IndicatorTrays()
{
    m_trays.clear();
    if (!m_icon_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_icon_folder, ignored);
    }
}

std::expected<void, Error> IndicatorTrays::create(TrayConfig config)
{
    if (auto checked = check_new_tray(config, m_trays.contains(config.id)); !checked)
        return checked;

    // Without a session bus no status-notifier host can show the icon: the tray exists without
    // an indicator and says so.
    if (!has_session_bus()) {
        m_not_shown = "no D-Bus session bus, so no tray host can show the icon";
        auto tray = std::make_unique<Tray>();
        tray->config = std::move(config);
        auto id = tray->config.id;
        m_trays.emplace(std::move(id), std::move(tray));
        return {};
    }

    // The indicator takes its icon by name from a folder: write the image there as a PNG.
    if (m_icon_folder.empty()) {
        GError* error = nullptr;
        char* folder = g_dir_make_tmp("tovi-tray-XXXXXX", &error);
        if (!folder) {
            auto text = fmt::format("cannot create the tray icon folder: {}", error ? error->message : "");
            g_clear_error(&error);
            return std::unexpected(Error{text});
        }
        m_icon_folder = folder;
        g_free(folder);
    }
    auto const& icon = config.icon;
    auto* pixbuf =
        gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                 static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr);
    auto const icon_name = "tray-" + config.id;
    auto const path = (std::filesystem::path{m_icon_folder} / (icon_name + ".png")).string();
    GError* error = nullptr;
    bool const saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        auto text = fmt::format("cannot write the tray icon: {}", error ? error->message : "");
        g_clear_error(&error);
        return std::unexpected(Error{text});
    }

    auto tray = std::make_unique<Tray>();
    tray->config = std::move(config);
    // A tray host that starts later still finds the indicator.
    m_not_shown = tray_host_runs() ? std::nullopt : std::optional<std::string>{"no tray host runs on this desktop"};
    // The icon goes by its full path, not by name in a theme folder: given a theme folder, the
    // library's fallback icon (used while no status-notifier host runs) reads past the end of the
    // icon theme's search-path array and crashes.
    tray->indicator =
        app_indicator_new(tray->config.id.c_str(), path.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    app_indicator_set_status(tray->indicator, APP_INDICATOR_STATUS_ACTIVE);
    app_indicator_set_title(tray->indicator, tray->config.tooltip.c_str());
    app_indicator_set_menu(tray->indicator, GTK_MENU(build_menu(tray->config.menu, tray->config.on_menu_event)));
    auto id = tray->config.id;
    m_trays.emplace(std::move(id), std::move(tray));
    return {};
}

std::expected<void, Error> IndicatorTrays::set_menu(std::string const& id, Menu menu)
{
    auto const found = m_trays.find(id);
    if (found == m_trays.end())
        return std::unexpected(unknown_tray(id));
    auto& tray = *found->second;
    tray.config.menu = std::move(menu);
    if (tray.indicator)
        app_indicator_set_menu(tray.indicator, GTK_MENU(build_menu(tray.config.menu, tray.config.on_menu_event)));
    return {};
}

std::expected<void, Error> IndicatorTrays::set_tooltip(std::string const& id, std::string const& tooltip)
{
    auto const found = m_trays.find(id);
    if (found == m_trays.end())
        return std::unexpected(unknown_tray(id));
    found->second->config.tooltip = tooltip;
    if (found->second->indicator)
        app_indicator_set_title(found->second->indicator, tooltip.c_str());
    return {};
}

}  // namespace tovi::framework::gtk
