#pragma once
// Which framework and plugin commands ("plugin:<plugin>|<command>") the pages may call, from which
// windows, and what the scoped ones may reach: URLs to fetch or open, a folder to open, a window to
// re-create. Built once with the context (permissions.h reads it from the program's grants); the
// framework checks every page invoke against it on the main thread. An authority with no entries
// admits no plugin command. Application commands (no "plugin:" prefix) are never checked: every
// page of the application may call them.

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovi::framework {

// URL patterns, matched by components (url_pattern.h): "https://*:*/*", "mailto:*".
struct UrlScope {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
    bool admits(std::string_view url) const;
};

// Exactly one of the folders: absolute paths compared after lexical normalisation (".." and "."
// resolved, a trailing separator ignored), so that neither a file inside nor anything above is
// reached. The folders are asked for when a call is checked, because some are only known once the
// program runs (the debug log picks its folder at start-up).
struct FolderScope {
    std::function<std::vector<std::filesystem::path>()> folders;
    bool admits(std::string_view utf8_path) const;
};

// Window labels, exactly.
struct LabelScope {
    std::vector<std::string> labels;
    bool admits(std::string_view label) const;
};

using CommandScope = std::variant<UrlScope, FolderScope, LabelScope>;

// Whether the scope a call was admitted with lets it reach `target`. No scope admits nothing.
bool scope_admits(std::optional<CommandScope> const& scope, std::string_view target);

struct ResolvedCommand {
    std::vector<std::string> windows;    // label patterns; "*" matches any run of characters
    std::optional<std::uint64_t> scope;  // id of a command scope, for commands that take a target
};

// Where the calling page came from: the application's own origin, or anything else (a page the
// web view was navigated to). Only the application's own pages may call commands.
enum class PageOrigin { App, Foreign };

class CommandAuthority {
public:
    void allow(std::string key, ResolvedCommand command) { m_allowed[std::move(key)] = std::move(command); }
    void deny(std::string key) { m_denied[std::move(key)] = true; }
    void add_command_scope(std::uint64_t id, CommandScope scope) { m_command_scopes[id] = std::move(scope); }
    void add_global_scope(std::string plugin, UrlScope scope) { m_global_scopes[std::move(plugin)] = std::move(scope); }

    // The scope the command's target must satisfy: its command scope if it has one, else the
    // plugin's global scope, else none. Refused with "<key> is not allowed in window "<label>"":
    // a page outside the application's origin; a plugin command that is denied, not allowed, or
    // not allowed for this window.
    std::expected<std::optional<CommandScope>, Error> check(std::string_view key, std::string_view window,
                                                            PageOrigin origin = PageOrigin::App) const;

    auto const& allowed() const { return m_allowed; }
    auto const& denied() const { return m_denied; }
    auto const& command_scopes() const { return m_command_scopes; }
    auto const& global_scopes() const { return m_global_scopes; }

private:
    std::map<std::string, ResolvedCommand, std::less<>> m_allowed;
    std::map<std::string, bool, std::less<>> m_denied;
    std::map<std::uint64_t, CommandScope> m_command_scopes;
    std::map<std::string, UrlScope, std::less<>> m_global_scopes;
};

// Shell-style matching with "*" only; every other character matches itself.
bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace tovi::framework
