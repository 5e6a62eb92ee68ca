// Pages acting on windows: "plugin:window|..." by label, "plugin:webview|create_webview_window",
// and close requests that a page listens to.

#include "framework/plugins/webview.h"
#include "framework/plugins/window.h"
#include "framework/tests/test_app.h"

#include <gtest/gtest.h>

namespace tovi::framework {
namespace {

using test::dumped;
using test::TestApp;

struct WindowPluginTest : ::testing::Test {
    void SetUp() override
    {
        auto context = test::test_context();
        for (auto const* command :
             {"get_all_windows", "is_visible", "show", "hide", "center", "set_focus", "close", "minimize", "unminimize",
              "maximize", "toggle_maximize", "start_dragging", "set_size", "is_maximized"})
            context.authority.allow(std::string("plugin:window|") + command, {{"*"}, std::nullopt});
        context.authority.allow("plugin:webview|create_webview_window", {{"main"}, std::nullopt});
        builder.plugin(std::make_unique<plugins::WindowPlugin>()).plugin(std::make_unique<plugins::WebviewPlugin>());
        builder.on_window_event([this](Window const& window, WindowEvent& event) {
            if (event.kind == WindowEvent::Kind::Created)
                created.push_back(window.label());
        });
        test = TestApp::build(builder, std::move(context));
        test.start();
    }
    std::vector<std::string> created;
    Builder builder;
    TestApp test;
};

TEST_F(WindowPluginTest, CommandsActOnTheWindowTheLabelNames)
{
    struct Case {
        std::string caller, command;
        Json args;
        std::string answer;
        std::vector<std::string> operations;  // what the host was asked to do with the named window
    };
    Case const cases[] = {
        {"main",
         "get_all_windows",
         Json::object(),
         R"({"ok":true,"value":["main","toast","result","login-prompt","feature-tip","onboarding"]})",
         {}},
        {"result", "is_visible", {{"label", "toast"}}, R"({"ok":true,"value":false})", {}},
        {"result", "show", {{"label", "toast"}}, R"({"ok":true,"value":null})", {"show"}},
        {"toast", "is_visible", {{"label", "toast"}}, R"({"ok":true,"value":true})", {}},
        {"toast", "hide", {{"label", "toast"}}, R"({"ok":true,"value":null})", {"hide"}},
        {"main", "center", {{"label", "result"}}, R"({"ok":true,"value":null})", {"set_position 700,330"}},
        {"onboarding", "set_focus", {{"label", "main"}}, R"({"ok":true,"value":null})", {"set_focus"}},
        {"onboarding", "minimize", {{"label", "onboarding"}}, R"({"ok":true,"value":null})", {"minimize"}},
        {"main", "unminimize", {{"label", "onboarding"}}, R"({"ok":true,"value":null})", {"unminimize"}},
        {"onboarding", "toggle_maximize", {{"label", "onboarding"}}, R"({"ok":true,"value":null})", {"maximize"}},
        {"onboarding", "toggle_maximize", {{"label", "onboarding"}}, R"({"ok":true,"value":null})", {"unmaximize"}},
        {"main", "maximize", {{"label", "main"}}, R"({"ok":true,"value":null})", {"maximize"}},
        {"onboarding", "start_dragging", {{"label", "onboarding"}}, R"({"ok":true,"value":null})", {"start_dragging"}},
        {"main", "show", {{"label", "nope"}}, R"({"ok":false,"error":"window \"nope\" not found"})", {}},
        {"main", "show", Json::object(), R"({"ok":false,"error":"missing window label"})", {}},
        {"main", "set_size", {{"label", "main"}}, R"({"ok":false,"error":"command set_size not found"})", {}},
        {"main", "is_maximized", {{"label", "main"}}, R"({"ok":false,"error":"command is_maximized not found"})", {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.caller + " " + c.command + " " + dump_json(c.args));
        auto const target = c.args.value("label", std::string("main"));
        auto const before = test.host->has_window(target) ? test.page(target).operations().size() : 0;
        EXPECT_EQ(dumped(test.page(c.caller).invoke("plugin:window|" + c.command, c.args)), c.answer);
        if (!test.host->has_window(target))
            continue;
        auto const& operations = test.page(target).operations();
        EXPECT_EQ(std::vector<std::string>(operations.begin() + static_cast<std::ptrdiff_t>(before), operations.end()),
                  c.operations);
    }
}

TEST_F(WindowPluginTest, CloseIsARequestThatDestroysAWindowNobodyKeeps)
{
    EXPECT_EQ(dumped(test.page("onboarding").invoke("plugin:window|close", {{"label", "onboarding"}})),
              R"({"ok":true,"value":null})");
    EXPECT_FALSE(test.host->has_window("onboarding"));
    EXPECT_EQ(dumped(test.page("main").invoke("plugin:window|is_visible", {{"label", "onboarding"}})),
              R"({"ok":false,"error":"window \"onboarding\" not found"})");
}

TEST_F(WindowPluginTest, APageThatListensDecidesAboutItsOwnCloseRequest)
{
    auto& result = test.page("result");
    auto& main = test.page("main");
    ASSERT_TRUE(test.window("result").show());
    int heard = 0;
    result.listen(close_requested_event, [&](OrderedJson const&) { ++heard; });
    // Another window listening to the result window's events does not stand in for its page.
    main.listen(close_requested_event, [](OrderedJson const&) {}, {{"kind", "AnyLabel"}, {"label", "result"}});

    test.host->request_close("result");
    test.host->run_until_idle();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(test.host->has_window("result"));
    EXPECT_EQ(test.window("result").is_visible(), true);  // the page decides: it hides itself
    EXPECT_TRUE(main.received().empty());

    // After a reload nobody listens any more: the plain close destroys the window.
    result.reload();
    test.host->request_close("result");
    test.host->run_until_idle();
    EXPECT_FALSE(test.host->has_window("result"));
}

TEST_F(WindowPluginTest, CreateWebviewWindowRemakesOnlyADestroyedConfiguredWindow)
{
    auto& main = test.page("main");
    auto const create = [&](Json options) {
        return dumped(main.invoke("plugin:webview|create_webview_window", {{"options", std::move(options)}}));
    };
    EXPECT_EQ(create({{"label", "onboarding"}}), R"({"ok":false,"error":"window \"onboarding\" already exists"})");
    EXPECT_EQ(create({{"label", "elsewhere"}, {"url", "https://example.com"}}),
              R"({"ok":false,"error":"no window \"elsewhere\" is configured"})");
    EXPECT_EQ(create(Json::object()), R"({"ok":false,"error":"missing window label"})");
    EXPECT_EQ(
        dumped(test.page("result").invoke("plugin:webview|create_webview_window", {{"options", {{"label", "x"}}}})),
        R"({"ok":false,"error":"plugin:webview|create_webview_window is not allowed in window \"result\""})");
    EXPECT_TRUE(created.empty());

    ASSERT_TRUE(test.window("onboarding").set_size(PhysicalSize{500, 400}));
    ASSERT_TRUE(test.window("onboarding").show());
    test.host->request_close("onboarding");
    test.host->run_until_idle();
    ASSERT_FALSE(test.host->has_window("onboarding"));

    // Whatever else the page asks for, the window comes back as configured, hidden.
    EXPECT_EQ(create({{"label", "onboarding"}, {"url", "https://example.com"}, {"width", 10}, {"visible", true}}),
              R"({"ok":true,"value":null})");
    EXPECT_EQ(created, std::vector<std::string>{"onboarding"});
    EXPECT_TRUE(test.host->has_window("onboarding"));
    auto const state = test.window("onboarding").state();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->visible);
    EXPECT_EQ(state->size, (PhysicalSize{960, 640}));
    EXPECT_EQ(state->position, (PhysicalPosition{480, 220}));
    EXPECT_EQ(dumped(test.page("onboarding").invoke("plugin:window|show", {{"label", "onboarding"}})),
              R"({"ok":true,"value":null})");
}

}  // namespace
}  // namespace tovi::framework
