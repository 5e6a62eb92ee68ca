#include "framework/tests/test_app.h"

#include <gtest/gtest.h>

#include <thread>

namespace tovi::framework {
namespace {

using test::TestApp;

// A plugin that answers with what it was asked, so routing shows in the answer.
class EchoPlugin final : public Plugin {
public:
    std::string_view name() const override { return "echo"; }
    void invoke(std::string_view command, Invoke call) override
    {
        if (command != "say")
            return Plugin::invoke(command, std::move(call));
        call.resolve({{"plugin", "echo"}, {"window", call.window}, {"args", OrderedJson(call.args)}});
    }
};

std::string dumped(std::optional<OrderedJson> const& envelope)
{
    return envelope ? dump_json(*envelope) : "<no answer>";
}

TEST(Invoke, RoutesEachCommandAndAnswersOneEnvelope)
{
    Builder builder;
    builder.plugin(std::make_unique<EchoPlugin>()).invoke_handler([](Invoke call) {
        if (call.command == "fails")
            return call.reject("Recorder is not recording");
        if (call.command == "throws")
            throw std::runtime_error("broken");
        if (call.command == "forgets")
            return;
        call.resolve({{"command", call.command}, {"window", call.window}});
    });
    auto context = test::test_context();
    context.authority.allow("plugin:echo|say", {{"main", "toast"}, std::nullopt});
    auto test = TestApp::build(builder, std::move(context));
    test.start();

    struct Case {
        std::string_view name;
        std::string window, command;
        Json args;
        std::string envelope;
    };
    Case const cases[] = {
        {"application command, label from the web view not the page",
         "toast",
         "get_state",
         {{"label", "main"}},
         R"({"ok":true,"value":{"command":"get_state","window":"toast"}})"},
        {"an error text reaches the page as the raw text",
         "main",
         "fails",
         {},
         R"({"ok":false,"error":"Recorder is not recording"})"},
        {"a throwing handler still answers",
         "main",
         "throws",
         {},
         R"({"ok":false,"error":"the command ended without an answer"})"},
        {"a handler that drops the call still answers",
         "main",
         "forgets",
         {},
         R"({"ok":false,"error":"the command ended without an answer"})"},
        {"admitted plugin command",
         "toast",
         "plugin:echo|say",
         {{"x", 1}},
         R"({"ok":true,"value":{"plugin":"echo","window":"toast","args":{"x":1}}})"},
        {"plugin command refused for this window",
         "result",
         "plugin:echo|say",
         {},
         R"({"ok":false,"error":"plugin:echo|say is not allowed in window \"result\""})"},
        {"unknown plugin command is refused before any plugin sees it",
         "main",
         "plugin:echo|shout",
         {},
         R"({"ok":false,"error":"plugin:echo|shout is not allowed in window \"main\""})"},
        {"malformed plugin name", "main", "plugin:echo", {}, R"({"ok":false,"error":"command plugin:echo not found"})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dumped(test.page(c.window).invoke(c.command, c.args)), c.envelope);
    }
}

TEST(Invoke, AdmittedCommandOfAMissingPluginIsAnError)
{
    Builder builder;
    auto context = test::test_context();
    context.authority.allow("plugin:store|load", {{"*"}, std::nullopt});
    auto test = TestApp::build(builder, std::move(context));
    test.start();
    EXPECT_EQ(dumped(test.page("main").invoke("plugin:store|load")),
              R"({"ok":false,"error":"plugin store not found"})");
    EXPECT_EQ(dumped(test.page("main").invoke("anything")), R"({"ok":false,"error":"command anything not found"})");
}

TEST(Invoke, APageFromElsewhereCallsNothingUntilTheApplicationIsBack)
{
    Builder builder;
    bool handled = false;
    builder.invoke_handler([&](Invoke call) {
        handled = true;
        call.resolve(nullptr);
    });
    auto context = test::test_context();
    context.authority.allow("plugin:store|load", {{"*"}, std::nullopt});
    auto test = TestApp::build(builder, std::move(context));
    test.start();

    auto& page = test.page("main");
    page.navigate_away();
    EXPECT_EQ(dumped(page.invoke("log_from_frontend")),
              R"({"ok":false,"error":"log_from_frontend is not allowed in window \"main\""})");
    EXPECT_EQ(dumped(page.invoke("plugin:store|load")),
              R"({"ok":false,"error":"plugin:store|load is not allowed in window \"main\""})");
    EXPECT_FALSE(handled);
    page.reload();
    EXPECT_EQ(dumped(page.invoke("log_from_frontend")), R"({"ok":true,"value":null})");
}

TEST(Invoke, AsyncCommandAnswersLaterFromAWorkerThread)
{
    std::optional<Invoke> pending;
    Builder builder;
    builder.invoke_handler([&](Invoke call) { pending.emplace(std::move(call)); });
    auto test = TestApp::build(builder);
    test.start();

    auto& page = test.page("result");
    auto const reply = page.invoke_later("upload", {{"bytes", 3}});
    test.host->run_until_idle();
    ASSERT_TRUE(pending.has_value());
    EXPECT_FALSE(page.answer(reply).has_value());

    std::thread worker([call = std::move(*pending)]() mutable { call.resolve("done"); });
    worker.join();
    ASSERT_TRUE(test.host->wait_and_run());
    EXPECT_EQ(dumped(page.answer(reply)), R"({"ok":true,"value":"done"})");
}

}  // namespace
}  // namespace tovi::framework
