#include "framework/permissions.h"

#include <gtest/gtest.h>

namespace tovi::framework {
namespace {

// A catalogue in the shape of the program's, small enough to read in one go.
constexpr std::string_view catalogue_json = R"({
  "core": {"commands": [], "default": ["core:window:default", "core:event:default"]},
  "core:event": {"commands": ["emit", "listen"], "default": ["allow-listen", "allow-emit"]},
  "core:window": {"commands": ["set_size", "show", "title"], "default": ["allow-title"]},
  "http": {"commands": ["fetch", "fetch_send"], "default": ["allow-fetch", "allow-fetch-send"]},
  "opener": {"commands": ["open_path", "open_url"], "default": ["allow-open-url", "allow-default-urls"],
             "extra": {"allow-default-urls": {"commands": [], "scope": {"allow": [{"url": "mailto:*"}, {"url": "https://*"}]}}}}
})";

PermissionCatalogue fixture_catalogue()
{
    auto catalogue = read_permission_catalogue(catalogue_json);
    EXPECT_TRUE(catalogue) << catalogue.error().text();
    return catalogue ? *catalogue : PermissionCatalogue{};
}

TEST(PermissionCatalogue, ExpandsEveryCommandIntoAnAllowAndADenyEntry)
{
    auto const catalogue = fixture_catalogue();
    auto const& window = catalogue.at("core:window");
    ASSERT_EQ(window.permissions.size(), 6u);
    auto const* allow = window.find("allow-set-size");
    auto const* deny = window.find("deny-set-size");
    ASSERT_TRUE(allow && deny);
    EXPECT_EQ(allow->allow, std::vector<std::string>{"set_size"});
    EXPECT_TRUE(allow->deny.empty());
    EXPECT_EQ(deny->deny, std::vector<std::string>{"set_size"});
    EXPECT_TRUE(deny->allow.empty());

    auto const& opener = catalogue.at("opener");
    EXPECT_EQ(opener.permissions.size(), 5u);  // two pairs and the URL entry, which has no deny twin
    auto const* urls = opener.find("allow-default-urls");
    ASSERT_TRUE(urls && urls->scope);
    EXPECT_TRUE(urls->allow.empty());
    EXPECT_EQ(urls->scope->allow, (std::vector<std::string>{"mailto:*", "https://*"}));
    EXPECT_EQ(opener.find("deny-default-urls"), nullptr);
}

TEST(PermissionCatalogue, RefusesARepeatedCommandAndMalformedText)
{
    EXPECT_EQ(read_permission_catalogue(R"({"os": {"commands": ["arch", "arch"], "default": []}})").error().text(),
              "permission os:allow-arch is defined twice");
    EXPECT_FALSE(read_permission_catalogue(R"({"os": {"commands": "arch", "default": []}})"));
    EXPECT_FALSE(read_permission_catalogue("{"));
}

TEST(ResolveGrants, ExpandsDefaultSetsAndJoinsWindowsAndScopes)
{
    auto const catalogue = fixture_catalogue();
    auto const authority =
        resolve_grants(catalogue, R"({
      "capabilities": [
        {"identifier": "all", "windows": ["main", "toast"],
         "permissions": ["core:default", "core:window:allow-show", "opener:default",
                         {"identifier": "http:default", "allow": [{"url": "https://*.{site_host}/*"}]}]},
        {"identifier": "main", "windows": ["main", "extra"],
         "permissions": ["core:window:allow-show", {"identifier": "http:allow-fetch", "allow": [{"url": "http://*"}]}]}
      ],
      "main_only": [{"command": "plugin:opener|open_path", "scope": "logs"}, {"command": "plugin:window|set_size"}]
    })",
                       {.placeholders = {{"site_host", "site.test"}}, .named_scopes = {{"logs", LabelScope{{"x"}}}}});
    ASSERT_TRUE(authority) << authority.error().text();

    auto const& allowed = authority->allowed();
    std::vector<std::string> keys;
    for (auto const& [key, command] : allowed)
        keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"plugin:event|emit", "plugin:event|listen", "plugin:http|fetch",
                                        "plugin:http|fetch_send", "plugin:opener|open_path", "plugin:opener|open_url",
                                        "plugin:window|set_size", "plugin:window|show", "plugin:window|title"}));
    EXPECT_EQ(allowed.at("plugin:window|show").windows, (std::vector<std::string>{"main", "toast", "extra"}));
    EXPECT_EQ(allowed.at("plugin:window|set_size").windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(authority->denied().empty());

    // Scope ids in the order the commands were first admitted; a second grant adds its URLs.
    EXPECT_EQ(allowed.at("plugin:http|fetch").scope, 1u);
    EXPECT_EQ(allowed.at("plugin:http|fetch_send").scope, 2u);
    EXPECT_EQ(std::get<UrlScope>(authority->command_scopes().at(1)).allow,
              (std::vector<std::string>{"https://*.site.test/*", "http://*"}));
    EXPECT_EQ(std::get<UrlScope>(authority->command_scopes().at(2)).allow,
              std::vector<std::string>{"https://*.site.test/*"});
    // The main window's addition keeps its own scope; the opener's URLs are the plugin's global scope.
    EXPECT_EQ(allowed.at("plugin:opener|open_path").scope, 3u);
    EXPECT_TRUE(std::holds_alternative<LabelScope>(authority->command_scopes().at(3)));
    EXPECT_EQ(authority->global_scopes().at("opener").allow, (std::vector<std::string>{"mailto:*", "https://*"}));
    EXPECT_FALSE(allowed.at("plugin:opener|open_url").scope);
}

TEST(ResolveGrants, RefusesWhatTheCatalogueDoesNotKnow)
{
    auto const catalogue = fixture_catalogue();
    struct Case {
        std::string_view name, json, error;
    };
    Case const cases[] = {
        {"unknown plugin", R"({"capabilities": [{"windows": ["main"], "permissions": ["tray:default"]}]})",
         "unknown permission tray:default"},
        {"unknown entry", R"({"capabilities": [{"windows": ["main"], "permissions": ["core:window:allow-fly"]}]})",
         "unknown permission core:window:allow-fly"},
        {"no plugin key", R"({"capabilities": [{"windows": ["main"], "permissions": ["default"]}]})",
         "unknown permission default"},
        {"placeholder without value",
         R"({"capabilities": [{"windows": ["main"], "permissions": [{"identifier": "http:default", "allow": [{"url": "https://{api}/*"}]}]}]})",
         "no value for the placeholder in \"https://{api}/*\""},
        {"unknown main-only command", R"({"capabilities": [], "main_only": [{"command": "plugin:window|fly"}]})",
         "unknown command plugin:window|fly"},
        {"unknown named scope",
         R"({"capabilities": [], "main_only": [{"command": "plugin:opener|open_path", "scope": "nowhere"}]})",
         "unknown scope nowhere for plugin:opener|open_path"},
    };
    for (auto const& c : cases) {
        auto const authority = resolve_grants(catalogue, c.json, {});
        ASSERT_FALSE(authority) << c.name;
        EXPECT_EQ(authority.error().text(), c.error) << c.name;
    }
    EXPECT_FALSE(resolve_grants(catalogue, R"({"capabilities": [{"permissions": []}]})", {}));
}

TEST(CommandKey, DropsTheCorePrefix)
{
    EXPECT_EQ(command_key("core:window", "show"), "plugin:window|show");
    EXPECT_EQ(command_key("clipboard-manager", "read_text"), "plugin:clipboard-manager|read_text");
}

}  // namespace
}  // namespace tovi::framework
