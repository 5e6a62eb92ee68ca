#include "lib/app_context.h"
#include "lib/testing/shell_fixture.h"
#include "log/debug_log.h"
#include "log/debug_log_state.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include <unistd.h>

namespace tovi {
namespace {

using framework::PageOrigin;
using framework::UrlScope;
using framework::WindowConfig;

framework::Context const& context()
{
    static auto const built = [] {
        auto generated = generate_context();
        if (!generated)
            throw std::runtime_error(generated.error().text());
        return std::move(*generated);
    }();
    return built;
}

std::vector<std::string> const six_labels{"feature-tip", "login-prompt", "main", "onboarding", "result", "toast"};
std::set<std::string> const main_only_keys{"plugin:opener|open_path", "plugin:window|unminimize",
                                           "plugin:webview|create_webview_window"};

TEST(PermissionCatalogue, HoldsEveryPluginsAllowDenyPairsAndDefaultSets)
{
    auto const& catalogue = context().permissions;
    std::map<std::string, std::size_t> sizes;
    for (auto const& [key, manifest] : catalogue)
        sizes[key] = manifest.permissions.size();
    std::map<std::string, std::size_t> const expected{{"autostart", 6},      {"clipboard-manager", 12},
                                                      {"core", 0},           {"core:app", 28},
                                                      {"core:event", 8},     {"core:image", 10},
                                                      {"core:menu", 44},     {"core:path", 16},
                                                      {"core:resources", 2}, {"core:tray", 22},
                                                      {"core:webview", 36},  {"core:window", 152},
                                                      {"deep-link", 8},      {"dialog", 10},
                                                      {"http", 10},          {"notification", 32},
                                                      {"opener", 7},         {"os", 16},
                                                      {"process", 4},        {"store", 28},
                                                      {"updater", 8}};
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), std::size_t{0},
                              [](auto sum, auto const& s) { return sum + s.second; }),
              459u);

    for (auto const& [key, manifest] : catalogue) {
        SCOPED_TRACE(key);
        // Each command: one allow and one deny entry, named by rule; no command under two allow entries.
        std::map<std::string, int> allowed_by;
        for (auto const& entry : manifest.permissions)
            for (auto const& command : entry.allow)
                ++allowed_by[command];
        for (auto const& command : manifest.commands) {
            auto name = command;
            std::ranges::replace(name, '_', '-');
            auto const* allow = manifest.find("allow-" + name);
            auto const* deny = manifest.find("deny-" + name);
            ASSERT_TRUE(allow && deny) << command;
            EXPECT_EQ(allow->allow, std::vector{command});
            EXPECT_EQ(deny->deny, std::vector{command});
            EXPECT_EQ(allowed_by[command], 1) << command;
        }
        // Every member of the default set exists.
        for (auto const& member : manifest.default_set) {
            if (key == "core") {
                ASSERT_TRUE(member.starts_with("core:") && member.ends_with(":default")) << member;
                EXPECT_TRUE(catalogue.contains(member.substr(0, member.size() - 8))) << member;
            } else {
                EXPECT_TRUE(manifest.find(member)) << member;
            }
        }
    }
    EXPECT_EQ(catalogue.at("core").default_set.size(), 9u);
    EXPECT_TRUE(catalogue.at("clipboard-manager").default_set.empty());
    auto const* urls = catalogue.at("opener").find("allow-default-urls");
    ASSERT_TRUE(urls && urls->scope);
    EXPECT_TRUE(urls->allow.empty());
    EXPECT_EQ(urls->scope->allow, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
}

TEST(CommandAuthority, HoldsTheGrantedKeysWithTheirWindowsAndScopes)
{
    auto const& authority = context().authority;
    std::map<std::string, std::size_t> per_plugin;
    std::size_t total = 0;
    for (auto const& [key, command] : authority.allowed()) {
        if (main_only_keys.contains(key)) {
            EXPECT_EQ(command.windows, std::vector<std::string>{"main"}) << key;
            continue;
        }
        ++total;
        auto const plugin = key.substr(7, key.find('|') - 7);
        ++per_plugin[plugin];
        EXPECT_EQ(command.windows, plugin == "autostart" ? std::vector<std::string>{"main"} : six_labels) << key;
        EXPECT_EQ(command.scope.has_value(), plugin == "http") << key;
    }
    EXPECT_EQ(total, 149u);
    std::map<std::string, std::size_t> const expected{{"app", 7},     {"autostart", 3}, {"clipboard-manager", 2},
                                                      {"dialog", 5},  {"event", 4},     {"http", 5},
                                                      {"image", 5},   {"menu", 22},     {"notification", 16},
                                                      {"opener", 2},  {"os", 7},        {"path", 8},
                                                      {"process", 1}, {"resources", 1}, {"store", 7},
                                                      {"tray", 11},   {"updater", 4},   {"webview", 4},
                                                      {"window", 35}};
    EXPECT_EQ(per_plugin, expected);
    for (auto const& key : main_only_keys)
        EXPECT_TRUE(authority.allowed().contains(key)) << key;
    EXPECT_TRUE(authority.denied().empty());

    // One scope per fetch command, in the order the http default set names them, six patterns each.
    auto const site_host = std::string(TOVI_SITE_HOST);
    std::vector<std::string> const fetch_patterns{"http://localhost:*/*",
                                                  "http://127.0.0.1:*/*",
                                                  fmt::format("http://*.{}/*", site_host),
                                                  fmt::format("https://*.{}/*", site_host),
                                                  "http://*:*/*",
                                                  "https://*:*/*"};
    std::vector<std::string> const fetch_commands{"fetch", "fetch_cancel", "fetch_send", "fetch_read_body",
                                                  "fetch_cancel_body"};
    for (std::uint64_t id = 1; id <= fetch_commands.size(); ++id) {
        auto const key = "plugin:http|" + fetch_commands[id - 1];
        EXPECT_EQ(authority.allowed().at(key).scope, id) << key;
        auto const& scope = std::get<UrlScope>(authority.command_scopes().at(id));
        EXPECT_EQ(scope.allow, fetch_patterns) << key;
        EXPECT_TRUE(scope.deny.empty());
    }
    ASSERT_EQ(authority.global_scopes().size(), 1u);
    EXPECT_EQ(authority.global_scopes().at("opener").allow,
              (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
}

TEST(CommandAuthority, AnswersEachWindowAsTheGrantsSay)
{
    log::test::LogCapture log;
    auto const app_data = std::filesystem::temp_directory_path() / fmt::format("tovi-authority-{}", ::getpid());
    log::init_debug_log({.local_app_data = app_data, .temp = app_data});
    auto const log_folder = log::log_path()->parent_path().string();

    struct Case {
        std::string_view key;
        std::vector<std::string> admitted_in;  // of the six windows
        std::string target = {};               // checked against the scope the call gets
        bool reaches = false;
    };
    std::vector<std::string> const main{"main"}, none{};
    Case const cases[] = {
        {"plugin:autostart|enable", main},
        {"plugin:window|show", six_labels},
        {"plugin:window|set_focus", six_labels},
        {"plugin:window|set_size", none},
        {"plugin:window|set_position", none},
        {"plugin:window|set_ignore_cursor_events", none},
        {"plugin:deep-link|get_current", none},
        {"plugin:os|hostname", none},
        {"plugin:process|exit", none},
        {"plugin:store|get_store", none},
        {"plugin:webview|create_webview", none},
        {"plugin:opener|open_url", six_labels, "mailto:team@example.com", true},
        {"plugin:opener|open_url", six_labels, "https://example.com/help", true},
        {"plugin:opener|open_url", six_labels, "file:///etc/passwd", false},
        {"plugin:http|fetch", six_labels, "http://example.com/a?b=c", true},
        {"plugin:http|fetch", six_labels, "https://example.com:8443/a", true},
        {"plugin:http|fetch", six_labels, "file:///etc/passwd", false},
        {"plugin:opener|open_path", main, log_folder, true},
        {"plugin:opener|open_path", main, log_folder + "/", true},
        {"plugin:opener|open_path", main, log_folder + "/tovi-debug.log", false},
        {"plugin:opener|open_path", main, log_folder + "/../other", false},
        {"plugin:opener|open_path", main, "https://example.com/", false},
        {"plugin:opener|open_path", main, "/etc", false},
        {"plugin:window|unminimize", main},
        {"plugin:webview|create_webview_window", main, "onboarding", true},
        {"plugin:webview|create_webview_window", main, "settings", false},
    };
    for (auto const& c : cases) {
        for (auto const& window : six_labels) {
            SCOPED_TRACE(fmt::format("{} from {} {}", c.key, window, c.target));
            auto const scope = context().authority.check(c.key, window);
            bool const admitted = std::ranges::find(c.admitted_in, window) != c.admitted_in.end();
            ASSERT_EQ(scope.has_value(), admitted);
            if (!scope) {
                EXPECT_EQ(scope.error().text(), fmt::format("{} is not allowed in window \"{}\"", c.key, window));
            } else if (!c.target.empty()) {
                EXPECT_EQ(framework::scope_admits(*scope, c.target), c.reaches);
            }
        }
    }
    // Application commands: any window, even one the program does not know; never from elsewhere.
    EXPECT_TRUE(context().authority.check("log_from_frontend", "not-a-window"));
    EXPECT_FALSE(context().authority.check("log_from_frontend", "main", PageOrigin::Foreign));
    EXPECT_FALSE(context().authority.check("plugin:window|show", "main", PageOrigin::Foreign));
    log::detail::reset();  // the log holds its file in there, and Windows removes no open file
    std::filesystem::remove_all(app_data);
}

TEST(CommandAuthority, ThePluginsOfTheProgramAnswerTheGrantedWindowsOnly)
{
    test::ShellFixture shell;
    EXPECT_EQ(shell.invoke("main", "plugin:autostart|is_enabled"),
              (framework::OrderedJson{{"ok", true}, {"value", false}}));
    EXPECT_EQ(shell.invoke("onboarding", "plugin:autostart|enable"),
              (framework::OrderedJson{{"ok", false},
                                      {"error", "plugin:autostart|enable is not allowed in window \"onboarding\""}}));
    EXPECT_EQ(
        shell.invoke("result", "plugin:process|exit"),
        (framework::OrderedJson{{"ok", false}, {"error", "plugin:process|exit is not allowed in window \"result\""}}));
    EXPECT_EQ(shell.invoke("toast", "plugin:opener|open_url", {{"url", "file:///etc/passwd"}}).at("ok"), false);
    EXPECT_TRUE(shell.desktop.shell().opened_urls().empty());
}

TEST(GenerateContext, DeclaresTheSixWindows)
{
    struct Row {
        std::string label, url, title;
        double width, height;
        std::optional<framework::LogicalSize> min_size;
        bool center, resizable, focus, decorations, transparent, always_on_top, skip_taskbar, shadow, all_workspaces;
        std::optional<bool> devtools;
    };
    std::vector<Row> const table{
        {"main",
         "index.html",
         "Palvex Tovi - 语音输入",
         480,
         680,
         {},
         true,
         true,
         true,
         true,
         false,
         false,
         false,
         true,
         false,
         false},
        {"toast", "/toast", "", 160, 80, {}, false, false, false, false, true, true, true, false, false, {}},
        {"result",
         "/result",
         "语音结果",
         520,
         420,
         framework::LogicalSize{400, 150},
         false,
         false,
         true,
         false,
         true,
         true,
         true,
         false,
         false,
         {}},
        {"login-prompt",
         "/login-prompt",
         "",
         340,
         180,
         {},
         false,
         false,
         false,
         false,
         true,
         true,
         true,
         false,
         false,
         {}},
        {"feature-tip",
         "/feature-tip",
         "",
         340,
         160,
         {},
         false,
         false,
         false,
         false,
         true,
         true,
         true,
         false,
         true,
         {}},
        {"onboarding",
         "/onboarding-v2",
         "欢迎使用Palvex Tovi",
         960,
         640,
         {},
         true,
         false,
         true,
         false,
         false,
         false,
         false,
         true,
         false,
         {}},
    };
    auto const& windows = context().windows;
    ASSERT_EQ(windows.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto const& row = table[i];
        WindowConfig const& w = windows[i];
        SCOPED_TRACE(row.label);
        EXPECT_EQ(w.label, row.label);
        EXPECT_EQ(w.url, row.url);
        EXPECT_EQ(w.title, row.title);
        EXPECT_EQ(w.size.width, row.width);
        EXPECT_EQ(w.size.height, row.height);
        EXPECT_EQ(w.min_size.has_value(), row.min_size.has_value());
        if (w.min_size && row.min_size) {
            EXPECT_EQ(w.min_size->width, row.min_size->width);
            EXPECT_EQ(w.min_size->height, row.min_size->height);
        }
        EXPECT_EQ((std::array{w.center, w.resizable, w.focus, w.decorations, w.transparent, w.always_on_top,
                              w.skip_taskbar, w.shadow, w.visible_on_all_workspaces}),
                  (std::array{row.center, row.resizable, row.focus, row.decorations, row.transparent, row.always_on_top,
                              row.skip_taskbar, row.shadow, row.all_workspaces}));
        EXPECT_EQ(w.devtools, row.devtools);
    }
}

TEST(GenerateContext, CarriesIdentityPackagePluginsPolicyAndIcon)
{
    auto const& c = context();
    EXPECT_EQ(c.identifier, "com.tovi.client");
    EXPECT_EQ(c.product_name, "Palvex Tovi");
    EXPECT_EQ(c.version, "0.1.20");
    EXPECT_EQ(c.package_info.name, "Palvex Tovi");
    EXPECT_EQ(c.package_info.version, (framework::SemanticVersion{0, 1, 20}));
    EXPECT_EQ(c.package_info.description, "Tovi - Voice Input Application");
    EXPECT_EQ(c.package_info.package_name, "tovi-client");

    auto const& updater = c.plugin_config.at("updater");
    EXPECT_EQ(updater.at("endpoints"), framework::Json::array({TOVI_UPDATER_ENDPOINT}));
    EXPECT_EQ(updater.at("windows"), (framework::Json{{"installMode", "quiet"}}));
    EXPECT_EQ(updater.size(), 3u);  // endpoints, pubkey, windows
    EXPECT_EQ(c.plugin_config.at("deep-link"), (framework::Json{{"desktop", {{"schemes", {"qorn-tovi"}}}}}));
    EXPECT_EQ(c.plugin_config.size(), 2u);

    EXPECT_EQ(
        c.content_security_policy,
        fmt::format("default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
                    "img-src 'self' data: blob: http: https:; font-src 'self' data:; media-src 'self' blob: data:; "
                    "connect-src 'self' {}; object-src 'none'; base-uri 'none'; frame-src 'none'",
                    TOVI_SITE_ORIGIN));
    EXPECT_EQ(c.default_window_icon.width, 32u);
    EXPECT_EQ(c.default_window_icon.height, 32u);
    EXPECT_EQ(c.default_window_icon.rgba.size(), 4096u);
}

TEST(SemanticVersion, ParsesThreeNumbersOnly)
{
    EXPECT_EQ(framework::SemanticVersion::parse("0.1.20"), (framework::SemanticVersion{0, 1, 20}));
    EXPECT_EQ(framework::SemanticVersion::parse("10.0.3"), (framework::SemanticVersion{10, 0, 3}));
    for (auto const* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-beta", "1.2.-3", "1..3", "a.b.c", "1.2.3 "})
        EXPECT_FALSE(framework::SemanticVersion::parse(bad)) << bad;
}

}  // namespace
}  // namespace tovi
