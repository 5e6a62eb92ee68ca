// Pages acting on windows: "plugin:window|..." by label, and close requests that a page listens to.

#include "framework/plugins/window.h"
#include "framework/tests/test_app.h"

#include <gtest/gtest.h>

namespace tovi::framework {
namespace {

using testing::TestApp;

std::string dumped(std::optional<OrderedJson> const& envelope) { return envelope ? dump_json(*envelope) : "<none>"; }

struct WindowPluginTest : ::testing::Test {
    void SetUp() override
    {
        auto context = testing::test_context();
        for (auto const* command : {"get_all_windows", "is_visible", "show", "hide", "center", "set_focus", "close",
                                    "minimize", "unminimize", "maximize", "toggle_maximize", "start_dragging",
                                    "set_size", "is_maximized"})
            context.authority.allow(std::string("plugin:window|") + command, {{"*"}, std::nullopt});
        builder.plugin(std::make_unique<plugins::WindowPlugin>());
        test = TestApp::build(builder, std::move(context));
        test.start();
    }
    Builder builder;
    TestApp test;
};

TEST_F(WindowPluginTest, CommandsActOnTheWindowTheLabelNames)
{
    struct Case {
        std::string caller, command;
        Json args;
        std::string answer;
        std::vector<std::string> operations;   // what the host was asked to do with the named window
    };
    Case const cases[] = {
        {"main", "get_all_windows", Json::object(),
         R"({"ok":true,"value":["main","toast","result","login-prompt","feature-tip","onboarding"]})", {}},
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
    EXPECT_EQ(test.window("result").is_visible(), true);   // the page decides: it hides itself
    EXPECT_TRUE(main.received().empty());

    // After a reload nobody listens any more: the plain close destroys the window.
    result.reload();
    test.host->request_close("result");
    test.host->run_until_idle();
    EXPECT_FALSE(test.host->has_window("result"));
}

}  // namespace
}  // namespace tovi::framework
