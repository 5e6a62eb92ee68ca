#include "os/linux/notifications.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <filesystem>
#include <memory>

namespace tovi::os::lnx {
namespace {

constexpr char const* service_name = "org.freedesktop.Notifications";
constexpr char const* service_path = "/org/freedesktop/Notifications";
// A desktop answers at once; a bus that hangs must not hold the caller for long.
constexpr int call_timeout_ms = 5000;
constexpr std::int32_t server_default_expiry = -1;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
// Closed before it is let go: the bus's worker thread holds a reference of its own until then.
struct CloseConnection {
    void operator()(GDBusConnection* connection) const
    {
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
};

tovi::Error not_running(std::string_view why)
{
    return tovi::Error(fmt::format("No notification service is running: {}", why));
}

}  // namespace

std::optional<std::string> session_bus_address(Environment const& environment)
{
    if (auto address = environment("DBUS_SESSION_BUS_ADDRESS"); address && !address->empty())
        return address;
    if (auto runtime = environment("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
        auto const socket = std::filesystem::path(*runtime) / "bus";
        std::error_code error;
        if (std::filesystem::is_socket(socket, error))
            return "unix:path=" + socket.string();
    }
    return std::nullopt;
}

std::expected<void, tovi::Error> notify_on_bus(std::string const& bus_address, std::string_view app_name,
                                               std::string_view title, std::string_view body)
{
    GError* raw_error = nullptr;
    std::unique_ptr<GDBusConnection, CloseConnection> connection(g_dbus_connection_new_for_address_sync(
        bus_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw_error));
    std::unique_ptr<GError, GErrorFree> error(raw_error);
    if (!connection)
        return std::unexpected(not_running(fmt::format("no session bus ({})", error ? error->message : "unknown")));

    std::string const app(app_name), summary(title), text(body);
    GVariantBuilder actions, hints;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    auto* const parameters = g_variant_new("(susssasa{sv}i)", app.c_str(), 0u, "", summary.c_str(), text.c_str(),
                                           &actions, &hints, server_default_expiry);
    // Without a name owner the bus would try to start one; none may be installed: no auto-start.
    GVariant* reply = g_dbus_connection_call_sync(connection.get(), service_name, service_path, service_name, "Notify",
                                                  parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  call_timeout_ms, nullptr, &raw_error);
    error.reset(raw_error);
    if (!reply) {
        if (error && (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                      g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)))
            return std::unexpected(not_running(fmt::format("{} is not on the session bus", service_name)));
        return std::unexpected(
            tovi::Error(fmt::format("Failed to show the notification: {}", error ? error->message : "no answer")));
    }
    g_variant_unref(reply);
    return {};
}

}  // namespace tovi::os::lnx
