#pragma once
// One registry of page listeners for every emit, whether the core or a page sends it. Used on the
// main thread only (the app posts every emit there), so it needs no lock.
//
// Delivery: an emit to all reaches every listener. An emit to one label reaches the listeners that
// live in that window with target Any, and listeners anywhere whose target names that label.

#include "base/error.h"
#include "framework/json.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::framework {

struct EventTarget {
    enum class Kind { Any, AnyLabel };
    Kind kind = Kind::Any;
    std::string label;

    static EventTarget any() { return {}; }
    static EventTarget to_label(std::string label) { return {Kind::AnyLabel, std::move(label)}; }
};

// Reads {"kind": "Any"} or {"kind": "AnyLabel", "label": ...}; other kinds are refused.
std::expected<EventTarget, Error> parse_event_target(Json const& value);

// Names are letters, digits and "-", "/", ":", "_" (so "deep-link://new-url" is one).
bool is_valid_event_name(std::string_view name);

struct Delivery {
    std::string window;      // whose page gets it
    std::uint32_t handler;   // the page's callback id
    std::uint32_t event_id;  // the listener's id, as listen answered it
};

class EventRegistry {
public:
    std::uint32_t listen(std::string window, std::string event, EventTarget target, std::uint32_t handler);
    // Only the window that registered a listener may remove it.
    void unlisten(std::string_view window, std::string_view event, std::uint32_t event_id);
    // The window's page reloaded or the window is gone.
    void drop_window(std::string_view window);

    // `to`: none for an emit to every window, else the target label.
    std::vector<Delivery> deliveries(std::string_view event, std::optional<std::string_view> to) const;
    std::size_t listener_count() const { return m_listeners.size(); }
    bool has_listener(std::string_view window, std::string_view event) const;

private:
    struct Listener {
        std::string window;
        std::string event;
        EventTarget target;
        std::uint32_t handler;
        std::uint32_t id;
    };
    std::vector<Listener> m_listeners;
    std::uint32_t m_next_id = 1;
};

}  // namespace tovi::framework
