#include "framework/authority.h"

#include <algorithm>
#include <fmt/format.h>

namespace tovi::framework {

bool glob_matches(std::string_view pattern, std::string_view text)
{
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool UrlScope::admits(std::string_view url) const
{
    auto const matches = [&](std::string const& pattern) { return glob_matches(pattern, url); };
    return std::ranges::any_of(allow, matches) && std::ranges::none_of(deny, matches);
}

std::expected<std::optional<UrlScope>, Error> CommandAuthority::check(std::string_view key,
                                                                      std::string_view window) const
{
    auto const refused = [&] {
        return std::unexpected(Error{fmt::format("{} is not allowed in window \"{}\"", key, window)});
    };
    if (m_denied.contains(key))
        return refused();
    auto const found = m_allowed.find(key);
    if (found == m_allowed.end())
        return refused();
    auto const& command = found->second;
    if (std::ranges::none_of(command.windows, [&](auto const& pattern) { return glob_matches(pattern, window); }))
        return refused();

    if (command.scope) {
        auto const scope = m_command_scopes.find(*command.scope);
        return scope == m_command_scopes.end() ? std::optional<UrlScope>{UrlScope{}} : std::optional{scope->second};
    }
    // "plugin:opener|open_url" -> "opener"
    auto const plugin = key.substr(7, key.find('|') - 7);
    if (auto const global = m_global_scopes.find(plugin); global != m_global_scopes.end())
        return std::optional{global->second};
    return std::optional<UrlScope>{};
}

}  // namespace tovi::framework
