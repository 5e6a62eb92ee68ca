#include "framework/events.h"

#include <algorithm>

namespace tovi::framework {

std::expected<EventTarget, Error> parse_event_target(Json const& value)
{
    if (value.is_null())
        return EventTarget::any();
    if (!value.is_object() || !value.contains("kind") || !value["kind"].is_string())
        return std::unexpected(Error{"invalid event target"});
    auto const kind = value["kind"].get<std::string>();
    if (kind == "Any")
        return EventTarget::any();
    if (kind == "AnyLabel" && value.contains("label") && value["label"].is_string())
        return EventTarget::to_label(value["label"].get<std::string>());
    return std::unexpected(Error{"invalid event target"});
}

bool is_valid_event_name(std::string_view name)
{
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
               c == ':' || c == '_';
    });
}

std::uint32_t EventRegistry::listen(std::string window, std::string event, EventTarget target, std::uint32_t handler)
{
    auto const id = m_next_id++;
    m_listeners.push_back({std::move(window), std::move(event), std::move(target), handler, id});
    return id;
}

void EventRegistry::unlisten(std::string_view window, std::string_view event, std::uint32_t event_id)
{
    std::erase_if(m_listeners, [&](Listener const& listener) {
        return listener.id == event_id && listener.event == event && listener.window == window;
    });
}

void EventRegistry::drop_window(std::string_view window)
{
    std::erase_if(m_listeners, [&](Listener const& listener) { return listener.window == window; });
}

std::vector<Delivery> EventRegistry::deliveries(std::string_view event, std::optional<std::string_view> to) const
{
    std::vector<Delivery> result;
    for (auto const& listener : m_listeners) {
        if (listener.event != event)
            continue;
        bool const reaches = !to || (listener.target.kind == EventTarget::Kind::Any && listener.window == *to) ||
                             (listener.target.kind == EventTarget::Kind::AnyLabel && listener.target.label == *to);
        if (reaches)
            result.push_back({listener.window, listener.handler, listener.id});
    }
    return result;
}

bool EventRegistry::has_listener(std::string_view window, std::string_view event) const
{
    return std::ranges::any_of(m_listeners, [&](Listener const& l) { return l.window == window && l.event == event; });
}

}  // namespace tovi::framework
