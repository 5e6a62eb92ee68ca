#include "framework/authority.h"
#include "framework/tests/test_app.h"
#include "framework/url_pattern.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tovi::framework {
namespace {

TEST(Glob, MatchesStarsAgainstAnyRun)
{
    struct Case {
        std::string_view pattern, text;
        bool matches;
    };
    Case const cases[] = {
        {"main", "main", true},      {"main", "main2", false},           {"*", "", true},
        {"*", "login-prompt", true}, {"feature-*", "feature-tip", true}, {"feature-*", "feature", false},
        {"a*b*c", "aXbYbZc", true},  {"a*b*c", "aXcYb", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " vs " << c.text;
}

TEST(UrlPattern, MatchesComponentByComponent)
{
    struct Case {
        std::string_view pattern, url;
        bool matches;
    };
    Case const cases[] = {
        // Any host on any port, the port written or not.
        {"https://*:*/*", "https://a.b/c", true},
        {"https://*:*/*", "https://a.b:8443/c?d=e#f", true},
        {"https://*:*/*", "https://a.b", true},
        {"http://*:*/*", "https://a.b/c", false},
        {"HTTPS://*:*/*", "hTtPs://A.B/c", true},
        // A pattern ending after its host admits every path and query.
        {"http://*", "http://a.b/c/d?e=f", true},
        {"http://*", "http://a.b:8080", true},
        {"https://*", "http://a.b/", false},
        // The host glob stays in the host.
        {"https://*.site.test/*", "https://api.site.test/v1", true},
        {"https://*.site.test/*", "https://site.test/v1", false},
        {"https://*.site.test/*", "https://evil.test/x.site.test/", false},
        {"https://*.site.test/*", "https://api.site.test@evil.test/", false},
        {"https://*.site.test/*", "https://evil.test?.site.test/", false},
        {"https://*.site.test/*", "https://evil.test#.site.test/", false},
        {"https://*.site.test/*", "https://api.site.test.evil.test/", false},
        // No port in the pattern: the scheme's default port only.
        {"https://*.site.test/*", "https://api.site.test:443/v1", true},
        {"https://*.site.test/*", "https://api.site.test:8443/v1", false},
        {"http://localhost:*/*", "http://localhost:1420/x", true},
        {"http://localhost:*/*", "http://localhost.evil.test:1420/x", false},
        {"http://127.0.0.1:*/*", "http://[::1]:1420/x", false},
        {"http://[::1]:*/*", "http://[::1]:1420/x", true},
        // Paths.
        {"https://a.test/api/*", "https://a.test/api/v1", true},
        {"https://a.test/api/*", "https://a.test/other/api/", false},
        {"https://a.test/api/*", "https://a.test/other?/api/", false},
        // Schemes without a host.
        {"mailto:*", "mailto:someone@example.com", true},
        {"tel:*", "tel:+123", true},
        {"mailto:*", "MAILTO:x", true},
        {"http://*", "http:evil", false},
        // What is never granted.
        {"https://*", "file:///etc/passwd", false},
        {"http://*", "javascript:alert(1)", false},
        {"mailto:*", "javascript:alert(1)//mailto:", false},
        // Malformed or ambiguous input matches nothing.
        {"https://*", "https://a.b\\@c.d/", false},
        {"https://*", "https://a.b /", false},
        {"https://*", "https://a.b:80x/", false},
        {"https://*", "https:///path", false},
        {"https://*", "//a.b/c", false},
        {"https://*", "", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(url_pattern_matches(c.pattern, c.url), c.matches) << c.pattern << " vs " << c.url;
}

TEST(FolderScope, AdmitsItsFoldersOnly)
{
    auto const folder = test::absolute_path("/data/com.tovi.app");
    FolderScope const scope{[&] { return std::vector<std::filesystem::path>{folder}; }};
    struct Case {
        std::string path;
        bool admitted;
    };
    Case const cases[] = {
        {test::absolute_path("/data/com.tovi.app"), true},
        {test::absolute_path("/data/com.tovi.app/"), true},
        {test::absolute_path("/data/./com.tovi.app/sub/.."), true},
        {test::absolute_path("/data/com.tovi.app/tovi-debug.log"), false},
        {test::absolute_path("/data/com.tovi.app/../other"), false},
        {test::absolute_path("/data/com.tovi.app.evil"), false},
        {test::absolute_path("/data"), false},
        {test::absolute_path("/etc/passwd"), false},
        {"com.tovi.app/tovi-debug.log", false},
        {"", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(scope.admits(c.path), c.admitted) << c.path;
    EXPECT_FALSE(FolderScope{}.admits(folder));
    EXPECT_FALSE(FolderScope{[] { return std::vector<std::filesystem::path>{}; }}.admits(folder));
}

TEST(CommandAuthority, AdmitsByWindowPatternOriginAndScope)
{
    UrlScope const fetch_scope{{"http://*:*/*", "https://*:*/*"}, {"https://blocked.test/*"}};
    UrlScope const opener_scope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}};
    CommandAuthority authority;
    auto const six = std::vector<std::string>{"feature-tip", "login-prompt", "main", "onboarding", "result", "toast"};
    authority.allow("plugin:autostart|enable", {{"main"}, std::nullopt});
    authority.allow("plugin:window|show", {six, std::nullopt});
    authority.allow("plugin:http|fetch", {six, 1});
    authority.allow("plugin:http|fetch_send", {six, 9});  // a scope the context never defined
    authority.allow("plugin:opener|open_url", {six, std::nullopt});
    authority.allow("plugin:opener|open_path", {{"main"}, 2});
    authority.allow("plugin:store|load", {six, std::nullopt});
    authority.deny("plugin:store|load");
    authority.add_command_scope(1, fetch_scope);
    auto const logs = test::absolute_path("/logs");
    authority.add_command_scope(2, FolderScope{[&] { return std::vector<std::filesystem::path>{logs}; }});
    authority.add_global_scope("opener", opener_scope);

    struct Case {
        std::string_view key, window;
        PageOrigin origin;
        bool admitted;
        std::optional<std::string_view> reaches, misses;
    };
    auto const app = PageOrigin::App, foreign = PageOrigin::Foreign;
    Case const cases[] = {
        {"plugin:autostart|enable", "main", app, true, {}, {}},
        {"plugin:autostart|enable", "onboarding", app, false, {}, {}},
        {"plugin:window|show", "toast", app, true, {}, {}},
        {"plugin:window|show", "other", app, false, {}, {}},
        {"plugin:window|show", "main", foreign, false, {}, {}},
        {"plugin:window|set_size", "main", app, false, {}, {}},
        {"plugin:store|load", "main", app, false, {}, {}},
        {"plugin:http|fetch", "result", app, true, "https://api.example:443/v1", "file:///etc/passwd"},
        {"plugin:http|fetch", "result", app, true, {}, "https://blocked.test/x"},
        {"plugin:http|fetch_send", "result", app, true, {}, "https://api.example:443/v1"},
        {"plugin:opener|open_url", "main", app, true, "mailto:someone@example.com", "file:///tmp/x"},
        // Its own folder scope, not the opener's URL scope.
        {"plugin:opener|open_path", "main", app, true, logs, "https://example.com/"},
        {"plugin:opener|open_path", "result", app, false, {}, {}},
        {"log_from_frontend", "somewhere-else", app, true, {}, "https://example.com/"},
        {"log_from_frontend", "main", foreign, false, {}, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(fmt::format("{} from {}", c.key, c.window));
        auto const scope = authority.check(c.key, c.window, c.origin);
        ASSERT_EQ(scope.has_value(), c.admitted);
        if (!scope) {
            EXPECT_EQ(scope.error().text(), fmt::format("{} is not allowed in window \"{}\"", c.key, c.window));
            continue;
        }
        if (c.reaches) {
            EXPECT_TRUE(scope_admits(*scope, *c.reaches));
        }
        if (c.misses) {
            EXPECT_FALSE(scope_admits(*scope, *c.misses));
        }
    }
}

}  // namespace
}  // namespace tovi::framework
