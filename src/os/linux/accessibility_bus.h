#pragma once
// The desktop's accessibility bus, spoken to directly over D-Bus. GDBus calls are safe from any
// thread and need no main loop, so the probes' helper threads can ask other applications without
// touching the GTK main loop's context. Every call waits at most `call_limit`.
//
// The bus also remembers, per application, the object that last gained the keyboard focus, as the
// applications announce it on a thread of its own. The hook's grab of the trigger key takes the
// focus from the application for as long as the key is held, so while the probes run no object
// says it has the focus; the one that had it just before is the one the user was typing in.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct _GDBusConnection;
struct _GVariant;
struct _GMainContext;
struct _GMainLoop;

namespace tovi::os::lnx::a11y {

inline constexpr std::chrono::milliseconds call_limit{2000};

struct VariantUnref {
    void operator()(_GVariant* value) const;
};
using Variant = std::unique_ptr<_GVariant, VariantUnref>;

// An accessible object: the bus name of its application and its object path.
struct ObjectRef {
    std::string name;
    std::string path;
    friend bool operator==(ObjectRef const&, ObjectRef const&) = default;
};

class Bus {
public:
    // The bus named by AT_SPI_BUS_ADDRESS, by the AT_SPI_BUS property of the X root window, or by
    // the accessibility service on the session bus (only when DBUS_SESSION_BUS_ADDRESS names one:
    // nothing is launched). Null when none answers.
    static std::shared_ptr<Bus> connect();
    ~Bus();
    Bus(Bus const&) = delete;
    Bus& operator=(Bus const&) = delete;

    bool closed() const;
    // A method call on `object`; the error is the D-Bus error text.
    std::expected<Variant, std::string> call(ObjectRef const& object, char const* interface, char const* method,
                                             _GVariant* parameters, char const* reply_type);
    // The applications registered on the bus.
    std::vector<ObjectRef> applications();
    // The process of an application's connection, 0 when unknown; remembered per bus name.
    std::uint32_t process_of(std::string const& bus_name);

    // The object path of the application's object that last gained the keyboard focus.
    std::optional<std::string> last_focused(std::string const& bus_name);
    void note_focused(std::string const& bus_name, std::string path);

private:
    explicit Bus(_GDBusConnection* connection) : m_connection(connection) {}
    void watch_focus();
    // Until the registry has taken the request (it may not run yet).
    void ask_for_focus_events();
    static void on_state_changed(_GDBusConnection*, char const* sender, char const* path, char const*, char const*,
                                 _GVariant* parameters, void* self);

    _GDBusConnection* m_connection;
    _GMainContext* m_context = nullptr;
    _GMainLoop* m_loop = nullptr;
    std::thread m_watcher;
    std::atomic<bool> m_asked{false};
    std::mutex m_mutex;
    std::map<std::string, std::uint32_t> m_processes;
    std::map<std::string, std::string> m_focused;
};

// A state set: 64 bits, as the accessibility interfaces define them.
using States = std::uint64_t;
inline bool has(States states, int state) { return (states >> state) & 1u; }

std::vector<ObjectRef> object_list(_GVariant* list);  // a(so)
States state_set(_GVariant* reply);                   // (au)

}  // namespace tovi::os::lnx::a11y
