#pragma once
// Which framework and plugin commands ("plugin:<plugin>|<command>") the pages may call, from which
// windows, and which URLs the URL-taking commands may reach. The context hands one in; application
// commands never pass through it. An authority with no entries admits nothing.

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::framework {

// URL patterns; "*" matches any run of characters ("https://*", "http://*:*/*").
struct UrlScope {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
    bool admits(std::string_view url) const;
};

struct ResolvedCommand {
    std::vector<std::string> windows;   // label patterns; "*" matches any run of characters
    std::optional<std::uint64_t> scope; // id of a command scope, for commands that take a URL
};

class CommandAuthority {
public:
    void allow(std::string key, ResolvedCommand command) { m_allowed[std::move(key)] = std::move(command); }
    void deny(std::string key) { m_denied[std::move(key)] = true; }
    void add_command_scope(std::uint64_t id, UrlScope scope) { m_command_scopes[id] = std::move(scope); }
    void add_global_scope(std::string plugin, UrlScope scope) { m_global_scopes[std::move(plugin)] = std::move(scope); }

    // The scope the command's URL must satisfy: its command scope if it has one, else the
    // plugin's global scope, else none. Refused: not allowed for this window, or denied.
    std::expected<std::optional<UrlScope>, Error> check(std::string_view key, std::string_view window) const;

private:
    std::map<std::string, ResolvedCommand, std::less<>> m_allowed;
    std::map<std::string, bool, std::less<>> m_denied;
    std::map<std::uint64_t, UrlScope> m_command_scopes;
    std::map<std::string, UrlScope, std::less<>> m_global_scopes;
};

// Shell-style matching with "*" only; every other character matches itself.
bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace tovi::framework
