#pragma once
// The permission catalogue and the grants, read from the JSON the program embeds (config/) and
// resolved into the command authority. Runs once, on the thread that builds the context.
//
// Catalogue: per plugin key ("core:window", "opener"), its commands (each gives an entry
// "allow-<command>" and "deny-<command>", "_" written "-"), its default set and any further entries
// ("extra": the opener's URL scope). Grants: capabilities, each a list of windows and of
// permissions "<plugin key>:<identifier>" ("core:default" expands the core plugins' default sets),
// with an optional URL allow-list; then commands admitted for the main window alone.

#include "base/error.h"
#include "framework/authority.h"

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::framework {

struct PermissionEntry {
    std::string identifier;
    std::vector<std::string> allow;  // command names
    std::vector<std::string> deny;
    std::optional<UrlScope> scope;
};

struct PluginManifest {
    std::vector<std::string> commands;         // catalogue order
    std::vector<std::string> default_set;      // stored order; "core" names other plugins' sets ("core:path:default")
    std::vector<PermissionEntry> permissions;  // the allow/deny pairs in command order, then the extra entries
    PermissionEntry const* find(std::string_view identifier) const;
};

// Plugin keys in the catalogue's order.
using PermissionCatalogue = std::map<std::string, PluginManifest, std::less<>>;

std::expected<PermissionCatalogue, Error> read_permission_catalogue(std::string_view json);

// The window that "main_only" grants are for.
inline constexpr std::string_view main_only_window = "main";

struct GrantSettings {
    // Text put in place of "{name}" in URL patterns, keyed by name ("site_host").
    std::map<std::string, std::string, std::less<>> placeholders;
    // The scopes "main_only" grants refer to by name ("debug-log-folder").
    std::map<std::string, CommandScope, std::less<>> named_scopes;
};

// Resolves the grants against the catalogue. Fails on an unknown plugin, permission or named scope,
// a placeholder without a value, or a malformed document: the grants are part of the build.
std::expected<CommandAuthority, Error> resolve_grants(PermissionCatalogue const& catalogue, std::string_view json,
                                                      GrantSettings const& settings);

// The key a page invokes a plugin command by: "plugin:" + the plugin key without "core:" + "|" + command.
std::string command_key(std::string_view plugin_key, std::string_view command);

}  // namespace tovi::framework
