#include "framework/authority.h"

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
        {"main", "main", true},          {"main", "main2", false},        {"*", "", true},
        {"*", "login-prompt", true},     {"feature-*", "feature-tip", true}, {"feature-*", "feature", false},
        {"https://*", "https://a.b/c", true}, {"http://*:*/*", "http://host:8080/x", true},
        {"http://*:*/*", "http://host/x", false}, {"mailto:*", "file:///etc/passwd", false},
        {"a*b*c", "aXbYbZc", true},       {"a*b*c", "aXcYb", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " vs " << c.text;
}

TEST(CommandAuthority, AdmitsByWindowPatternAndHandsOutTheUrlScope)
{
    UrlScope const fetch_scope{{"http://*:*/*", "https://*:*/*"}, {}};
    UrlScope const opener_scope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}};
    CommandAuthority authority;
    auto const six = std::vector<std::string>{"feature-tip", "login-prompt", "main", "onboarding", "result", "toast"};
    authority.allow("plugin:autostart|enable", {{"main"}, std::nullopt});
    authority.allow("plugin:window|show", {six, std::nullopt});
    authority.allow("plugin:http|fetch", {six, 1});
    authority.allow("plugin:http|fetch_send", {six, 9});   // a scope the context never defined
    authority.allow("plugin:opener|open_url", {six, std::nullopt});
    authority.allow("plugin:store|load", {six, std::nullopt});
    authority.deny("plugin:store|load");
    authority.add_command_scope(1, fetch_scope);
    authority.add_global_scope("opener", opener_scope);

    struct Case {
        std::string_view key, window;
        bool admitted;
        std::optional<std::string_view> url_admitted, url_refused;
    };
    Case const cases[] = {
        {"plugin:autostart|enable", "main", true, {}, {}},
        {"plugin:autostart|enable", "onboarding", false, {}, {}},
        {"plugin:window|show", "toast", true, {}, {}},
        {"plugin:window|show", "other", false, {}, {}},
        {"plugin:window|set_size", "main", false, {}, {}},
        {"plugin:deep-link|get_current", "main", false, {}, {}},
        {"plugin:store|load", "main", false, {}, {}},
        {"plugin:http|fetch", "result", true, "https://api.example:443/v1", "file:///etc/passwd"},
        {"plugin:http|fetch_send", "result", true, {}, "https://api.example:443/v1"},
        {"plugin:opener|open_url", "main", true, "mailto:someone@example.com", "file:///tmp/x"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string{c.key} + " from " + std::string{c.window});
        auto const scope = authority.check(c.key, c.window);
        ASSERT_EQ(scope.has_value(), c.admitted);
        if (!scope) {
            EXPECT_EQ(scope.error().text(), fmt::format("{} is not allowed in window \"{}\"", c.key, c.window));
            continue;
        }
        if (c.url_admitted) {
            EXPECT_TRUE(*scope && (*scope)->admits(*c.url_admitted));
        }
        if (c.url_refused) {
            EXPECT_TRUE(*scope && !(*scope)->admits(*c.url_refused));
        }
    }
}

}  // namespace
}  // namespace tovi::framework
