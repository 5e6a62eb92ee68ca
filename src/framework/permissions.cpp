#include "framework/permissions.h"

#include "framework/json.h"

#include <algorithm>
#include <fmt/format.h>

namespace tovi::framework {
namespace {

// "allow-set-size" for `set_size`.
std::string entry_name(std::string_view prefix, std::string_view command)
{
    std::string name = fmt::format("{}-{}", prefix, command);
    std::ranges::replace(name, '_', '-');
    return name;
}

// "core:window:allow-show" -> {"core:window", "allow-show"}: plugin keys hold colons, identifiers don't.
std::optional<std::pair<std::string, std::string>> split_reference(std::string_view reference)
{
    auto const colon = reference.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == reference.size())
        return std::nullopt;
    return std::pair{std::string(reference.substr(0, colon)), std::string(reference.substr(colon + 1))};
}

std::expected<std::string, Error> fill_placeholders(std::string text, GrantSettings const& settings)
{
    for (auto open = text.find('{'); open != std::string::npos; open = text.find('{', open)) {
        auto const close = text.find('}', open);
        auto const name = std::string_view{text}.substr(open + 1, close == std::string::npos ? 0 : close - open - 1);
        auto const value = settings.placeholders.find(name);
        if (close == std::string::npos || value == settings.placeholders.end())
            return std::unexpected(Error{fmt::format("no value for the placeholder in \"{}\"", text)});
        text.replace(open, close - open + 1, value->second);
        open += value->second.size();
    }
    return text;
}

// [{"url": "..."}, ...] -> the patterns, placeholders filled.
std::expected<std::vector<std::string>, Error> read_url_list(Json const& list, GrantSettings const& settings)
{
    std::vector<std::string> patterns;
    for (auto const& item : list) {
        auto pattern = fill_placeholders(item.at("url").get<std::string>(), settings);
        if (!pattern)
            return std::unexpected(pattern.error());
        patterns.push_back(std::move(*pattern));
    }
    return patterns;
}

std::expected<PluginManifest, Error> read_manifest(std::string const& key, Json const& value)
{
    PluginManifest manifest;
    manifest.commands = value.at("commands").get<std::vector<std::string>>();
    manifest.default_set = value.at("default").get<std::vector<std::string>>();
    for (auto const& command : manifest.commands)
        manifest.permissions.push_back({entry_name("allow", command), {command}, {}, std::nullopt});
    for (auto const& command : manifest.commands)
        manifest.permissions.push_back({entry_name("deny", command), {}, {command}, std::nullopt});
    auto const no_extra = Json::object();
    auto const& extras = value.contains("extra") ? value["extra"] : no_extra;
    for (auto const& [identifier, extra] : extras.items()) {
        PermissionEntry entry{identifier, extra.value("commands", std::vector<std::string>{}), {}, std::nullopt};
        if (extra.contains("scope")) {
            auto const& scope = extra["scope"];
            entry.scope = UrlScope{};
            for (auto const& [list, patterns] :
                 {std::pair{"allow", &entry.scope->allow}, std::pair{"deny", &entry.scope->deny}})
                if (scope.contains(list))
                    for (auto const& item : scope[list])
                        patterns->push_back(item.at("url").get<std::string>());
        }
        manifest.permissions.push_back(std::move(entry));
    }
    // Identifiers name one entry each; a repeated command would make two "allow-" entries alike.
    std::vector<std::string> identifiers;
    for (auto const& entry : manifest.permissions)
        identifiers.push_back(entry.identifier);
    std::ranges::sort(identifiers);
    if (auto const twice = std::ranges::adjacent_find(identifiers); twice != identifiers.end())
        return std::unexpected(Error{fmt::format("permission {}:{} is defined twice", key, *twice)});
    return manifest;
}

class GrantResolver {
public:
    GrantResolver(PermissionCatalogue const& catalogue, GrantSettings const& settings)
        : m_catalogue(catalogue), m_settings(settings)
    {
    }

    // One permission of a capability: an entry, or a default set expanded member by member.
    std::expected<void, Error> grant(std::string_view reference, std::vector<std::string> const& windows,
                                     std::vector<std::string> const& url_allow)
    {
        auto const parts = split_reference(reference);
        auto const manifest = parts ? m_catalogue.find(parts->first) : m_catalogue.end();
        if (manifest == m_catalogue.end())
            return std::unexpected(Error{fmt::format("unknown permission {}", reference)});
        auto const& [plugin, identifier] = *parts;
        if (identifier == "default") {
            for (auto const& member : manifest->second.default_set) {
                auto const full = member.find(':') == std::string::npos ? fmt::format("{}:{}", plugin, member) : member;
                if (auto granted = grant(full, windows, url_allow); !granted)
                    return granted;
            }
            return {};
        }
        auto const* entry = manifest->second.find(identifier);
        if (!entry)
            return std::unexpected(Error{fmt::format("unknown permission {}", reference)});
        for (auto const& command : entry->allow)
            admit(command_key(plugin, command), windows, url_allow);
        for (auto const& command : entry->deny)
            m_authority.deny(command_key(plugin, command));
        if (entry->scope && entry->allow.empty())
            return add_global_scope(plugin, *entry->scope);
        return {};
    }

    std::expected<void, Error> grant_main_only(Json const& item)
    {
        auto const key = item.at("command").get<std::string>();
        if (!is_catalogued(key))
            return std::unexpected(Error{fmt::format("unknown command {}", key)});
        std::optional<CommandScope> scope;
        if (item.contains("scope")) {
            auto const name = item["scope"].get<std::string>();
            auto const named = m_settings.named_scopes.find(name);
            if (named == m_settings.named_scopes.end())
                return std::unexpected(Error{fmt::format("unknown scope {} for {}", name, key)});
            scope = named->second;
        }
        // Its own scope, never the plugin's global one: a path to open is not a URL.
        auto& command = m_allowed[key];
        add_window(command, std::string(main_only_window));
        if (scope) {
            command.scope = m_next_scope++;
            m_authority.add_command_scope(*command.scope, std::move(*scope));
        }
        return {};
    }

    CommandAuthority finish() &&
    {
        for (auto& [key, command] : m_allowed)
            m_authority.allow(key, std::move(command));
        for (auto& [plugin, scope] : m_global_scopes)
            m_authority.add_global_scope(plugin, std::move(scope));
        return std::move(m_authority);
    }

private:
    static void add_window(ResolvedCommand& command, std::string const& window)
    {
        if (std::ranges::find(command.windows, window) == command.windows.end())
            command.windows.push_back(window);
    }

    // A command granted twice is admitted for the windows of both grants and the URLs of both.
    void admit(std::string const& key, std::vector<std::string> const& windows,
               std::vector<std::string> const& url_allow)
    {
        auto& command = m_allowed[key];
        for (auto const& window : windows)
            add_window(command, window);
        if (url_allow.empty())
            return;
        if (!command.scope) {
            command.scope = m_next_scope++;
            m_url_scopes[*command.scope] = {};
        }
        auto& scope = m_url_scopes[*command.scope];
        for (auto const& pattern : url_allow)
            if (std::ranges::find(scope.allow, pattern) == scope.allow.end())
                scope.allow.push_back(pattern);
        m_authority.add_command_scope(*command.scope, scope);
    }

    std::expected<void, Error> add_global_scope(std::string const& plugin, UrlScope const& entry_scope)
    {
        auto& scope = m_global_scopes[plugin];
        for (auto const& [from, to] :
             {std::pair{&entry_scope.allow, &scope.allow}, std::pair{&entry_scope.deny, &scope.deny}})
            for (auto const& pattern : *from) {
                auto filled = fill_placeholders(pattern, m_settings);
                if (!filled)
                    return std::unexpected(filled.error());
                to->push_back(std::move(*filled));
            }
        return {};
    }

    bool is_catalogued(std::string_view key) const
    {
        return std::ranges::any_of(m_catalogue, [&](auto const& plugin) {
            return std::ranges::any_of(plugin.second.commands,
                                       [&](auto const& command) { return command_key(plugin.first, command) == key; });
        });
    }

    PermissionCatalogue const& m_catalogue;
    GrantSettings const& m_settings;
    CommandAuthority m_authority;
    std::map<std::string, ResolvedCommand> m_allowed;
    std::map<std::uint64_t, UrlScope> m_url_scopes;
    std::map<std::string, UrlScope> m_global_scopes;
    std::uint64_t m_next_scope = 1;
};

}  // namespace

PermissionEntry const* PluginManifest::find(std::string_view identifier) const
{
    auto const found = std::ranges::find(permissions, identifier, &PermissionEntry::identifier);
    return found == permissions.end() ? nullptr : &*found;
}

std::string command_key(std::string_view plugin_key, std::string_view command)
{
    if (plugin_key.starts_with("core:"))
        plugin_key.remove_prefix(5);
    return fmt::format("plugin:{}|{}", plugin_key, command);
}

std::expected<PermissionCatalogue, Error> read_permission_catalogue(std::string_view json)
{
    try {
        auto const document = Json::parse(json);
        PermissionCatalogue catalogue;
        for (auto const& [key, value] : document.items()) {
            auto manifest = read_manifest(key, value);
            if (!manifest)
                return std::unexpected(manifest.error());
            catalogue.emplace(key, std::move(*manifest));
        }
        return catalogue;
    } catch (Json::exception const& failure) {
        return std::unexpected(Error{fmt::format("the permission catalogue is malformed: {}", failure.what())});
    }
}

std::expected<CommandAuthority, Error> resolve_grants(PermissionCatalogue const& catalogue, std::string_view json,
                                                      GrantSettings const& settings)
{
    try {
        auto const document = Json::parse(json);
        GrantResolver resolver(catalogue, settings);
        for (auto const& capability : document.at("capabilities")) {
            auto const windows = capability.at("windows").get<std::vector<std::string>>();
            for (auto const& permission : capability.at("permissions")) {
                auto const reference = permission.is_string() ? permission.get<std::string>()
                                                              : permission.at("identifier").get<std::string>();
                auto url_allow = read_url_list(
                    permission.is_object() ? permission.value("allow", Json::array()) : Json::array(), settings);
                if (!url_allow)
                    return std::unexpected(url_allow.error());
                if (auto granted = resolver.grant(reference, windows, *url_allow); !granted)
                    return std::unexpected(granted.error());
            }
        }
        for (auto const& item : document.value("main_only", Json::array()))
            if (auto granted = resolver.grant_main_only(item); !granted)
                return std::unexpected(granted.error());
        return std::move(resolver).finish();
    } catch (Json::exception const& failure) {
        return std::unexpected(Error{fmt::format("the grants are malformed: {}", failure.what())});
    }
}

}  // namespace tovi::framework
