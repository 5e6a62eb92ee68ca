#include "framework/plugins/deep_link.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace tovi::framework::plugins {

bool is_valid_scheme(std::string_view scheme)
{
    auto const letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return !scheme.empty() && letter(scheme.front()) && std::ranges::all_of(scheme, [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

std::optional<int> DeepLinkPlugin::start(AppHandle const&, Json const& config)
{
    auto const schemes =
        config.is_object() ? config.value("/desktop/schemes"_json_pointer, Json::array()) : Json::array();
    for (auto const& scheme : schemes)
        if (scheme.is_string())
            m_configured.push_back(scheme.get<std::string>());
    return std::nullopt;
}

std::expected<void, Error> DeepLinkPlugin::register_scheme(std::string_view scheme)
{
    // The scheme becomes part of a desktop entry and a handler registration: refuse anything that
    // is not a scheme name before it reaches them.
    if (!is_valid_scheme(scheme))
        return std::unexpected(Error{fmt::format("invalid URL scheme \"{}\"", scheme)});
    return m_schemes.register_scheme(scheme);
}

void DeepLinkPlugin::emit_new_url(AppHandle const& app, std::string link)
{
    if (!app.has_listener(link_window, new_url_event)) {
        m_held.push_back(std::move(link));
        return;
    }
    (void)app.emit(new_url_event, OrderedJson::array({std::move(link)}));
}

void DeepLinkPlugin::page_listens(AppHandle const& app, std::string_view window, std::string_view event)
{
    if (window != link_window || event != new_url_event)
        return;
    for (auto& link : std::exchange(m_held, {}))
        (void)app.emit(new_url_event, OrderedJson::array({std::move(link)}));
}

}  // namespace tovi::framework::plugins
