#include "framework/plugins/app_info.h"
#include "framework/plugins/autostart.h"
#include "framework/plugins/deep_link.h"
#include "framework/plugins/opener.h"
#include "framework/plugins/process.h"
#include "framework/tests/test_app.h"
#include "os/sim/process.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tovi::framework {
namespace {

using test::dumped;
using test::TestApp;
constexpr std::string_view logs_folder = "/home/u/.local/share/com.tovi.app/logs";

struct FakeShell final : os::Shell {
    std::vector<std::string> opened;
    std::expected<void, Error> open_url(std::string_view url) override
    {
        opened.emplace_back(url);
        return {};
    }
    std::expected<void, Error> show_notification(std::string_view, std::string_view) override { return {}; }
    std::vector<std::filesystem::path> folders;
    std::expected<void, Error> open_folder(std::filesystem::path const& folder) override
    {
        folders.push_back(folder);
        return {};
    }
};

struct FakeStartAtLogin final : os::StartAtLogin {
    std::optional<std::vector<std::string>> entry;
    bool fail = false;
    std::expected<bool, Error> is_enabled() override
    {
        if (fail)
            return std::unexpected(Error{"registry unavailable"});
        return entry.has_value();
    }
    std::expected<void, Error> enable(std::vector<std::string> const& arguments) override
    {
        entry = arguments;
        return {};
    }
    std::expected<void, Error> disable() override
    {
        entry.reset();
        return {};
    }
};

struct FakeUrlSchemes final : os::UrlSchemes {
    std::vector<std::string> registered;
    std::expected<void, Error> register_scheme(std::string_view scheme) override
    {
        registered.emplace_back(scheme);
        return {};
    }
    bool is_registered(std::string_view scheme) override
    {
        return std::ranges::find(registered, scheme) != registered.end();
    }
};

struct PluginsTest : ::testing::Test {
    void SetUp() override
    {
        auto context = test::test_context();
        for (auto const* key : {"plugin:autostart|is_enabled", "plugin:autostart|enable", "plugin:autostart|disable"})
            context.authority.allow(key, {{"main"}, std::nullopt});
        context.authority.allow("plugin:opener|open_url", {{"*"}, std::nullopt});
        context.authority.add_global_scope("opener", {{"mailto:*", "tel:*", "http://*", "https://*"}, {}});
        context.authority.allow("plugin:opener|open_path", {{"main"}, 7});
        context.authority.add_command_scope(
            7, FolderScope{[] { return std::vector<std::filesystem::path>{test::absolute_path(logs_folder)}; }});
        for (auto const* command : {"version", "name", "identifier", "framework_version", "bundle_type"})
            context.authority.allow(std::string("plugin:app|") + command, {{"*"}, std::nullopt});
        context.authority.allow("plugin:process|restart", {{"*"}, std::nullopt});
        context.authority.allow("plugin:process|exit", {{"main"}, std::nullopt});
        context.plugin_config["deep-link"] = {{"desktop", {{"schemes", {"qorn-tovi"}}}}};
        builder
            .plugin(std::make_unique<plugins::AutostartPlugin>(start_at_login, std::vector<std::string>{"--autostart"}))
            .plugin(std::make_unique<plugins::OpenerPlugin>(shell))
            .plugin(std::make_unique<plugins::ProcessPlugin>())
            .plugin(std::make_unique<plugins::DeepLinkPlugin>(schemes))
            .plugin(std::make_unique<plugins::AppPlugin>())
            .process(process);
        test = TestApp::build(builder, std::move(context));
        test.start();
    }
    FakeShell shell;
    FakeStartAtLogin start_at_login;
    FakeUrlSchemes schemes;
    sim::Process process{"/opt/tovi/tovi"};
    Builder builder;
    TestApp test;
};

TEST_F(PluginsTest, AutostartRegistersTheLaunchArgumentsFromPagesAndNatively)
{
    auto& main = test.page("main");
    EXPECT_EQ(dumped(main.invoke("plugin:autostart|is_enabled")), R"({"ok":true,"value":false})");
    EXPECT_EQ(dumped(main.invoke("plugin:autostart|enable")), R"({"ok":true,"value":null})");
    EXPECT_EQ(start_at_login.entry, std::vector<std::string>{"--autostart"});
    EXPECT_EQ(dumped(test.page("onboarding").invoke("plugin:autostart|disable")),
              R"({"ok":false,"error":"plugin:autostart|disable is not allowed in window \"onboarding\""})");

    auto* autostart = test.handle().plugin<plugins::AutostartPlugin>();
    ASSERT_NE(autostart, nullptr);
    EXPECT_EQ(autostart->is_enabled(), true);
    ASSERT_TRUE(autostart->disable());
    start_at_login.fail = true;
    EXPECT_EQ(dumped(main.invoke("plugin:autostart|is_enabled")), R"({"ok":false,"error":"registry unavailable"})");
}

TEST_F(PluginsTest, OpenerOpensOnlyWhatItsScopeAdmits)
{
    auto& result = test.page("result");
    EXPECT_EQ(dumped(result.invoke("plugin:opener|open_url", {{"url", "https://example.com/terms"}})),
              R"({"ok":true,"value":null})");
    EXPECT_EQ(dumped(result.invoke("plugin:opener|open_url", {{"url", "file:///etc/passwd"}})),
              R"({"ok":false,"error":"the URL is not allowed by the opener's scope"})");
    EXPECT_EQ(dumped(result.invoke("plugin:opener|open_url", {})), R"({"ok":false,"error":"missing url"})");
    EXPECT_EQ(shell.opened, std::vector<std::string>{"https://example.com/terms"});
}

TEST_F(PluginsTest, OpenPathOpensOnlyTheFolderItsScopeNames)
{
    struct Case {
        std::string path;
        bool opened;
    };
    Case const cases[] = {
        {test::absolute_path(logs_folder), true},
        {test::absolute_path("/home/u/.local/share/com.tovi.app/logs/"), true},
        {test::absolute_path("/home/u/.local/share/com.tovi.app/./x/../logs"), true},
        {test::absolute_path("/home/u/.local/share/com.tovi.app"), false},
        {test::absolute_path("/home/u/.local/share/com.tovi.app/logs/tovi-debug.log"), false},
        {test::absolute_path("/home/u/.local/share/com.tovi.app/logs/../../.."), false},
        {"https://example.com", false},
        {"", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        shell.folders.clear();
        auto const answer = dumped(test.page("main").invoke("plugin:opener|open_path", {{"path", c.path}}));
        EXPECT_EQ(answer, c.opened ? R"({"ok":true,"value":null})"
                                   : R"({"ok":false,"error":"the path is not allowed by the opener's scope"})");
        EXPECT_EQ(shell.folders, c.opened ? std::vector<std::filesystem::path>{test::absolute_path(logs_folder)}
                                          : std::vector<std::filesystem::path>{});
    }
    EXPECT_EQ(
        dumped(test.page("result").invoke("plugin:opener|open_path", {{"path", test::absolute_path(logs_folder)}})),
        R"({"ok":false,"error":"plugin:opener|open_path is not allowed in window \"result\""})");
}

TEST_F(PluginsTest, AppReportsThePackageFromTheContext)
{
    auto& toast = test.page("toast");
    EXPECT_EQ(dumped(toast.invoke("plugin:app|version")), R"({"ok":true,"value":"0.1.0"})");
    EXPECT_EQ(dumped(toast.invoke("plugin:app|name")), R"({"ok":true,"value":"Tovi Test"})");
    EXPECT_EQ(dumped(toast.invoke("plugin:app|identifier")), R"({"ok":true,"value":"com.tovi.test"})");
    EXPECT_EQ(dumped(toast.invoke("plugin:app|framework_version")),
              fmt::format(R"({{"ok":true,"value":"{}"}})", plugins::framework_version));
    EXPECT_EQ(dumped(toast.invoke("plugin:app|bundle_type")),
              R"({"ok":false,"error":"command bundle_type not found"})");
}

TEST_F(PluginsTest, ProcessExitAndRestartEndTheLoop)
{
    EXPECT_EQ(dumped(test.page("main").invoke("plugin:process|exit", {{"code", 4}})), R"({"ok":true,"value":null})");
    EXPECT_TRUE(test.host->quit_requested());
    test.page("toast").invoke("plugin:process|restart");
    EXPECT_EQ(test.app->finish(), 0);
    EXPECT_EQ(process.replacements().size(), 1u);
}

TEST_F(PluginsTest, RestartThatCannotStartIsRefusedAndTheLoopRunsOn)
{
    process.refuse_start(Error{"/opt/tovi/tovi: Exec format error"});
    EXPECT_EQ(
        dumped(test.page("main").invoke("plugin:process|restart")),
        R"j({"ok":false,"error":"restart failed: could not start the program again (/opt/tovi/tovi: Exec format error)"})j");
    EXPECT_FALSE(test.host->quit_requested());

    process.refuse_start(std::nullopt);
    EXPECT_EQ(dumped(test.page("main").invoke("plugin:process|restart")), R"({"ok":true,"value":null})");
    EXPECT_TRUE(test.host->quit_requested());
}

TEST_F(PluginsTest, DeepLinksRegisterOnlyWellFormedSchemes)
{
    auto* deep_link = test.handle().plugin<plugins::DeepLinkPlugin>();
    ASSERT_NE(deep_link, nullptr);
    EXPECT_EQ(deep_link->configured_schemes(), std::vector<std::string>{"qorn-tovi"});
    EXPECT_TRUE(deep_link->register_scheme("qorn-tovi"));
    EXPECT_TRUE(deep_link->register_scheme("tovimark"));
    for (auto const* bad : {"", "9lives", "bad scheme", "x;rm -rf", "a/b"})
        EXPECT_FALSE(deep_link->register_scheme(bad)) << bad;
    EXPECT_EQ(schemes.registered, (std::vector<std::string>{"qorn-tovi", "tovimark"}));
    EXPECT_TRUE(deep_link->is_registered("tovimark"));
}

TEST_F(PluginsTest, LinksThatComeBeforeTheMainPageListensAreHeldAndFollowInOrder)
{
    auto* deep_link = test.handle().plugin<plugins::DeepLinkPlugin>();
    ASSERT_NE(deep_link, nullptr);
    std::vector<std::string> main_links, toast_links;
    auto const collect = [](std::vector<std::string>* into) {
        return [into](OrderedJson const& message) { into->push_back(dump_json(message["payload"])); };
    };
    auto& main = test.page("main");
    auto& toast = test.page("toast");

    deep_link->emit_new_url(test.handle(), "qorn-tovi://auth?ticket=1");
    test.host->run_until_idle();
    toast.listen("deep-link://new-url", collect(&toast_links));  // another page listening releases nothing
    deep_link->emit_new_url(test.handle(), "tovimark://note/2");
    test.host->run_until_idle();
    EXPECT_TRUE(toast_links.empty());

    main.listen("deep-link://new-url", collect(&main_links));
    test.host->run_until_idle();
    std::vector<std::string> const held{R"(["qorn-tovi://auth?ticket=1"])", R"(["tovimark://note/2"])"};
    EXPECT_EQ(main_links, held);
    EXPECT_EQ(toast_links, held) << "held links go to every listener, like any other link";

    deep_link->emit_new_url(test.handle(), "qorn-tovi://auth?ticket=3");
    test.host->run_until_idle();
    EXPECT_EQ(main_links.size(), 3u);

    // A reload drops the page's listeners: the next link waits for the new page.
    main.reload();
    main_links.clear();
    deep_link->emit_new_url(test.handle(), "qorn-tovi://auth?ticket=4");
    test.host->run_until_idle();
    main.listen("deep-link://new-url", collect(&main_links));
    test.host->run_until_idle();
    EXPECT_EQ(main_links, std::vector<std::string>{R"(["qorn-tovi://auth?ticket=4"])"});
}

}  // namespace
}  // namespace tovi::framework
