#include "framework/authority.h"

#include "framework/url_pattern.h"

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
    auto const matches = [&](std::string const& pattern) { return url_pattern_matches(pattern, url); };
    return std::ranges::any_of(allow, matches) && std::ranges::none_of(deny, matches);
}

namespace {

// Lexically normal, without a trailing separator.
std::filesystem::path normal_folder(std::filesystem::path folder)
{
    folder = folder.lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path())
        folder = folder.parent_path();
    return folder;
}

}  // namespace

bool FolderScope::admits(std::string_view utf8_path) const
{
    if (!folders || utf8_path.empty())
        return false;
    auto const path =
        normal_folder(std::u8string(reinterpret_cast<char8_t const*>(utf8_path.data()), utf8_path.size()));
    if (!path.is_absolute())
        return false;
    return std::ranges::any_of(folders(),
                               [&](std::filesystem::path const& folder) { return normal_folder(folder) == path; });
}

bool LabelScope::admits(std::string_view label) const { return std::ranges::find(labels, label) != labels.end(); }

bool scope_admits(std::optional<CommandScope> const& scope, std::string_view target)
{
    return scope && std::visit([&](auto const& kind) { return kind.admits(target); }, *scope);
}

std::expected<std::optional<CommandScope>, Error> CommandAuthority::check(std::string_view key, std::string_view window,
                                                                          PageOrigin origin) const
{
    auto const refused = [&] {
        return std::unexpected(Error{fmt::format("{} is not allowed in window \"{}\"", key, window)});
    };
    // NOTE: application commands are open to every window, but not to content from elsewhere: a
    // page the web view was led to must not drive the program.
    if (origin != PageOrigin::App)
        return refused();
    if (!key.starts_with("plugin:"))
        return std::optional<CommandScope>{};
    if (m_denied.contains(key))
        return refused();
    auto const found = m_allowed.find(key);
    if (found == m_allowed.end())
        return refused();
    auto const& command = found->second;
    if (std::ranges::none_of(command.windows, [&](auto const& pattern) { return glob_matches(pattern, window); }))
        return refused();

    if (command.scope) {
        // A scope id the context never defined admits nothing.
        auto const scope = m_command_scopes.find(*command.scope);
        return scope == m_command_scopes.end() ? std::optional<CommandScope>{UrlScope{}} : std::optional{scope->second};
    }
    // "plugin:opener|open_url" -> "opener"
    auto const plugin = key.substr(7, key.find('|') - 7);
    if (auto const global = m_global_scopes.find(plugin); global != m_global_scopes.end())
        return std::optional<CommandScope>{global->second};
    return std::optional<CommandScope>{};
}

}  // namespace tovi::framework
