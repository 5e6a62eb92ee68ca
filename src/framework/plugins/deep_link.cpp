#include "framework/plugins/deep_link.h"

#include <fmt/format.h>

#include <algorithm>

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
    auto const schemes = config.is_object() ? config.value("/desktop/schemes"_json_pointer, Json::array()) : Json::array();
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

}  // namespace tovi::framework::plugins
