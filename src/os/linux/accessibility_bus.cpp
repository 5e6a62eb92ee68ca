#include "os/linux/accessibility_bus.h"

#include "os/linux/x_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gio/gio.h>

#include <cstdlib>
#include <future>
#include <optional>

namespace tovi::os::lnx::a11y {
namespace {

constexpr char const* registry = "org.a11y.atspi.Registry";
constexpr char const* root_path = "/org/a11y/atspi/accessible/root";
constexpr auto connection_flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
int const limit_ms = static_cast<int>(call_limit.count());

std::optional<std::string> variable(char const* name)
{
    char const* value = std::getenv(name);
    return value && *value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> address_on_root_window()
{
    auto x = open_x_connection();
    if (!x)
        return std::nullopt;
    Atom const property = XInternAtom(x.get(), "AT_SPI_BUS", True);
    if (property == 0)
        return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> address;
    if (XGetWindowProperty(x.get(), DefaultRootWindow(x.get()), property, 0, 1024, False, XA_STRING, &type, &format,
                           &count, &left, &data) == Success &&
        data && format == 8 && count > 0)
        address = std::string(reinterpret_cast<char const*>(data), count);
    if (data)
        XFree(data);
    return address;
}

std::optional<std::string> address_from_session_bus()
{
    auto const session = variable("DBUS_SESSION_BUS_ADDRESS");
    if (!session)
        return std::nullopt;
    GDBusConnection* bus =
        g_dbus_connection_new_for_address_sync(session->c_str(), connection_flags, nullptr, nullptr, nullptr);
    if (!bus)
        return std::nullopt;
    std::optional<std::string> address;
    if (GVariant* reply =
            g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, limit_ms, nullptr, nullptr)) {
        gchar const* text = nullptr;
        g_variant_get(reply, "(&s)", &text);
        if (text && *text)
            address = text;
        g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return address;
}

}  // namespace

void VariantUnref::operator()(GVariant* value) const
{
    if (value)
        g_variant_unref(value);
}

std::shared_ptr<Bus> Bus::connect()
{
    auto address = variable("AT_SPI_BUS_ADDRESS");
    if (!address)
        address = address_on_root_window();
    if (!address)
        address = address_from_session_bus();
    if (!address)
        return nullptr;
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_sync(address->c_str(), connection_flags, nullptr, nullptr, nullptr);
    if (!connection)
        return nullptr;
    // The program goes on when the bus goes away; a later probe connects again.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    std::shared_ptr<Bus> bus(new Bus(connection));
    bus->watch_focus();
    return bus;
}

Bus::~Bus()
{
    if (m_loop) {
        g_main_loop_quit(m_loop);
        m_watcher.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }
    g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
    g_object_unref(m_connection);
}

void Bus::watch_focus()
{
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    std::promise<void> subscribed;
    m_watcher = std::thread([this, &subscribed] {
        // Signals are delivered to the context that was the thread's default when subscribing.
        g_main_context_push_thread_default(m_context);
        guint const subscription = g_dbus_connection_signal_subscribe(
            m_connection, nullptr, "org.a11y.atspi.Event.Object", "StateChanged", nullptr, "focused",
            G_DBUS_SIGNAL_FLAGS_NONE, &Bus::on_state_changed, this, nullptr);
        subscribed.set_value();
        g_main_loop_run(m_loop);
        g_dbus_connection_signal_unsubscribe(m_connection, subscription);
        g_main_context_pop_thread_default(m_context);
    });
    subscribed.get_future().wait();
    ask_for_focus_events();
}

void Bus::ask_for_focus_events()
{
    if (m_asked)
        return;
    // Applications announce only the events that some client asked the registry for. The registry
    // is started on the first call; older ones take the event name alone.
    ObjectRef const events{registry, "/org/a11y/atspi/registry"};
    char const* const event = "object:state-changed:focused";
    m_asked = call(events, "org.a11y.atspi.Registry", "RegisterEvent",
                   g_variant_new("(s@as)", event, g_variant_new_strv(nullptr, 0)), "()") ||
              call(events, "org.a11y.atspi.Registry", "RegisterEvent", g_variant_new("(s)", event), "()");
}

void Bus::on_state_changed(GDBusConnection*, char const* sender, char const* path, char const*, char const*,
                           GVariant* parameters, void* self)
{
    gint gained = 0;
    g_variant_get_child(parameters, 1, "i", &gained);
    if (gained && sender && path)
        static_cast<Bus*>(self)->note_focused(sender, path);
}

std::optional<std::string> Bus::last_focused(std::string const& bus_name)
{
    std::lock_guard lock(m_mutex);
    auto found = m_focused.find(bus_name);
    return found == m_focused.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void Bus::note_focused(std::string const& bus_name, std::string path)
{
    std::lock_guard lock(m_mutex);
    m_focused[bus_name] = std::move(path);
}

bool Bus::closed() const { return g_dbus_connection_is_closed(m_connection); }

std::expected<Variant, std::string> Bus::call(ObjectRef const& object, char const* interface, char const* method,
                                              GVariant* parameters, char const* reply_type)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(m_connection, object.name.c_str(), object.path.c_str(), interface,
                                                  method, parameters, G_VARIANT_TYPE(reply_type),
                                                  G_DBUS_CALL_FLAGS_NONE, limit_ms, nullptr, &error);
    if (!reply) {
        std::string text = error ? error->message : "no answer";
        if (error)
            g_error_free(error);
        return std::unexpected(std::move(text));
    }
    return Variant(reply);
}

std::vector<ObjectRef> Bus::applications()
{
    ask_for_focus_events();
    auto reply = call({registry, root_path}, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
    if (!reply)
        return {};
    Variant list(g_variant_get_child_value(reply->get(), 0));
    return object_list(list.get());
}

std::uint32_t Bus::process_of(std::string const& bus_name)
{
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_processes.find(bus_name); found != m_processes.end())
            return found->second;
    }
    auto reply = call({"org.freedesktop.DBus", "/org/freedesktop/DBus"}, "org.freedesktop.DBus",
                      "GetConnectionUnixProcessID", g_variant_new("(s)", bus_name.c_str()), "(u)");
    std::uint32_t process = 0;
    if (reply)
        g_variant_get(reply->get(), "(u)", &process);
    std::lock_guard lock(m_mutex);
    return m_processes[bus_name] = process;
}

std::vector<ObjectRef> object_list(GVariant* list)
{
    std::vector<ObjectRef> objects;
    GVariantIter iter;
    g_variant_iter_init(&iter, list);
    gchar const* name = nullptr;
    gchar const* path = nullptr;
    while (g_variant_iter_next(&iter, "(&s&o)", &name, &path))
        objects.push_back({name, path});
    return objects;
}

States state_set(GVariant* reply)
{
    Variant words(g_variant_get_child_value(reply, 0));
    gsize count = 0;
    auto const* bits = static_cast<guint32 const*>(g_variant_get_fixed_array(words.get(), &count, sizeof(guint32)));
    if (count < 2)
        return 0;
    return (static_cast<States>(bits[1]) << 32) | bits[0];
}

}  // namespace tovi::os::lnx::a11y
