// Notifications through the desktop's notification service, on a private session bus started here
// with a stand-in service on it.

#include "os/linux/notifications.h"
#include "os/linux/shell.h"

#include <fmt/format.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace tovi::os::lnx {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto watchdog = 10s;

// A dbus-daemon of this test's own, stopped with it.
class PrivateBus {
public:
    PrivateBus() : m_socket(fs::temp_directory_path() / fmt::format("tovi-notify-bus-{}", ::getpid()))
    {
        fs::remove(m_socket);
        std::string program = "dbus-daemon", session = "--session", address = "--address=" + address_of(m_socket),
                    nofork = "--nofork", nopidfile = "--nopidfile";
        std::vector<char*> argv{program.data(), session.data(),   address.data(),
                                nofork.data(),  nopidfile.data(), nullptr};
        if (::posix_spawnp(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
        auto const end = std::chrono::steady_clock::now() + watchdog;
        while (m_pid != 0 && !fs::exists(m_socket) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
    }
    ~PrivateBus()
    {
        if (m_pid != 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        fs::remove(m_socket);
    }
    bool running() const { return m_pid != 0 && fs::exists(m_socket); }
    std::string address() const { return address_of(m_socket); }

private:
    static std::string address_of(fs::path const& socket) { return "unix:path=" + socket.string(); }
    fs::path m_socket;
    pid_t m_pid = 0;
};

// Owns org.freedesktop.Notifications on the bus and records every Notify, as a desktop would.
class StandInService {
public:
    struct Shown {
        std::string app_name, summary, body;
        friend bool operator==(Shown const&, Shown const&) = default;
    };

    explicit StandInService(std::string const& address)
    {
        std::atomic<bool> ready = false;
        m_thread = std::thread([this, address, &ready] { serve(address, ready); });
        auto const end = std::chrono::steady_clock::now() + watchdog;
        while (!ready && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
    }
    ~StandInService()
    {
        m_stop = true;
        m_thread.join();
    }
    bool owns_name() const { return m_owns_name; }
    std::vector<Shown> shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

private:
    void serve(std::string const& address, std::atomic<bool>& ready)
    {
        auto* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        auto* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        guint registration = 0;
        GDBusNodeInfo* node = nullptr;
        if (connection) {
            node = g_dbus_node_info_new_for_xml(
                "<node><interface name='org.freedesktop.Notifications'><method name='Notify'>"
                "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
                "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
                "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>"
                "</method></interface></node>",
                nullptr);
            static GDBusInterfaceVTable const vtable{[](GDBusConnection*, char const*, char const*, char const*,
                                                        char const*, GVariant* parameters,
                                                        GDBusMethodInvocation* invocation, gpointer self) {
                char const *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
                guint32 replaces = 0;
                g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr,
                              nullptr, nullptr);
                auto* service = static_cast<StandInService*>(self);
                {
                    std::lock_guard lock(service->m_mutex);
                    service->m_shown.push_back({app, summary, body});
                }
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
            }};
            registration = g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                                             node->interfaces[0], &vtable, this, nullptr, nullptr);
            auto* owned = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.Notifications", 0u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (owned) {
                guint32 result = 0;
                g_variant_get(owned, "(u)", &result);
                m_owns_name = result == 1;  // the primary owner
                g_variant_unref(owned);
            }
        }
        ready = true;
        while (!m_stop)
            if (!g_main_context_iteration(context, FALSE))
                std::this_thread::sleep_for(1ms);
        if (registration)
            g_dbus_connection_unregister_object(connection, registration);
        if (node)
            g_dbus_node_info_unref(node);
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_owns_name = false;
    mutable std::mutex m_mutex;
    std::vector<Shown> m_shown;
};

TEST(LinuxNotifications, ReachTheDesktopsServiceOrSayThatNoneRuns)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
    {
        SCOPED_TRACE("a bus without a notification service");
        auto const shown = notify_on_bus(bus.address(), "Tovi", "Title", "Body");
        ASSERT_FALSE(shown);
        EXPECT_EQ(shown.error().text(),
                  "No notification service is running: org.freedesktop.Notifications is not on the session bus");
    }
    {
        SCOPED_TRACE("the service on the bus, reached through the shell");
        StandInService service(bus.address());
        ASSERT_TRUE(service.owns_name());
        auto const address = bus.address();
        Shell shell("xdg-open", "Tovi", [&](char const* name) -> std::optional<std::string> {
            return std::string_view(name) == "DBUS_SESSION_BUS_ADDRESS" ? std::optional(address) : std::nullopt;
        });
        auto const shown = shell.show_notification("Update ready", "Tovi 2.0 is installed.\nRestart to use it.");
        EXPECT_TRUE(shown) << (shown ? "" : shown.error().text());
        EXPECT_EQ(service.shown(), (std::vector<StandInService::Shown>{
                                       {"Tovi", "Update ready", "Tovi 2.0 is installed.\nRestart to use it."}}));
    }
    {
        SCOPED_TRACE("no session bus at all");
        Shell shell("xdg-open", "Tovi", [](char const*) { return std::optional<std::string>(); });
        auto const shown = shell.show_notification("Title", "Body");
        ASSERT_FALSE(shown);
        EXPECT_EQ(shown.error().text(), "No notification service is running: no session bus");
        auto const gone = notify_on_bus("unix:path=/nonexistent/tovi-bus", "Tovi", "Title", "Body");
        ASSERT_FALSE(gone);
        EXPECT_TRUE(gone.error().text().starts_with("No notification service is running: no session bus ("))
            << gone.error().text();
    }
}

}  // namespace
}  // namespace tovi::os::lnx
