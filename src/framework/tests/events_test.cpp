#include "framework/tests/test_app.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tovi::framework {
namespace {

using test::TestApp;

struct EventsTest : ::testing::Test {
    void SetUp() override
    {
        test = TestApp::build(builder);
        test.start();
    }
    // The payloads each window's listeners got, as "window:payload".
    std::vector<std::string> heard;
    headless::Page::Listener recorder(std::string window)
    {
        return [this, window](OrderedJson const& message) {
            heard.push_back(window + ":" + dump_json(message["payload"]));
        };
    }
    std::uint32_t listen(std::string const& window, std::string const& event, Json target = {{"kind", "Any"}})
    {
        auto answer = test.page(window).listen(event, recorder(window), std::move(target));
        EXPECT_TRUE(answer && (*answer)["ok"] == true) << (answer ? dump_json(*answer) : "");
        return answer ? (*answer)["value"].get<std::uint32_t>() : 0;
    }
    Builder builder;
    TestApp test;
};

TEST_F(EventsTest, EmitReachesEveryListeningWindowIncludingTheSender)
{
    listen("main", "language-changed");
    listen("toast", "language-changed");
    listen("result", "other-event");
    auto answer =
        test.page("main").invoke("plugin:event|emit", {{"event", "language-changed"}, {"payload", {{"lang", "de"}}}});
    EXPECT_EQ(dump_json(*answer), R"({"ok":true,"value":null})");
    EXPECT_EQ(heard, (std::vector<std::string>{R"(main:{"lang":"de"})", R"(toast:{"lang":"de"})"}));
}

TEST_F(EventsTest, EmitToReachesOnlyTheTargetWindowAndListenersNamingIt)
{
    listen("main", "result-show");
    listen("result", "result-show");
    listen("toast", "result-show", {{"kind", "AnyLabel"}, {"label", "result"}});
    ASSERT_TRUE(test.handle().emit_to("result", "result-show", "core"));
    test.host->run_until_idle();
    test.page("login-prompt")
        .invoke(
            "plugin:event|emit_to",
            {{"target", {{"kind", "AnyLabel"}, {"label", "result"}}}, {"event", "result-show"}, {"payload", "page"}});
    EXPECT_EQ(heard,
              (std::vector<std::string>{R"(result:"core")", R"(toast:"core")", R"(result:"page")", R"(toast:"page")"}));
}

TEST_F(EventsTest, MessageCarriesEventNameListenerIdAndPayload)
{
    auto const id = listen("main", "deep-link://new-url");
    OrderedJson message;
    test.page("main").listen("deep-link://new-url", [&](OrderedJson const& m) { message = m; });
    ASSERT_TRUE(test.handle().emit("deep-link://new-url", OrderedJson::array({"qorn-tovi://auth?x=1"})));
    test.host->run_until_idle();
    EXPECT_EQ(dump_json(message),
              fmt::format(R"({{"event":"deep-link://new-url","id":{},"payload":["qorn-tovi://auth?x=1"]}})", id + 1));
}

TEST_F(EventsTest, UnlistenReloadAndClosingDropListeners)
{
    auto const main_id = listen("main", "tick");
    listen("toast", "tick");
    listen("onboarding", "tick");
    // Another window cannot remove main's listener, even knowing its id.
    test.page("toast").invoke("plugin:event|unlisten", {{"event", "tick"}, {"eventId", main_id}});
    test.page("toast").reload();
    test.host->request_close("onboarding");
    ASSERT_TRUE(test.handle().emit("tick", 1));
    test.host->run_until_idle();
    test.page("main").invoke("plugin:event|unlisten", {{"event", "tick"}, {"eventId", main_id}});
    ASSERT_TRUE(test.handle().emit("tick", 2));
    test.host->run_until_idle();
    EXPECT_EQ(heard, std::vector<std::string>{"main:1"});
}

TEST_F(EventsTest, RefusesInvalidEventNamesAndTargets)
{
    EXPECT_FALSE(test.handle().emit("has space", nullptr));
    EXPECT_FALSE(test.handle().emit_to("main", "", nullptr));
    auto answer = test.page("main").listen("bad name!", [](OrderedJson const&) {});
    EXPECT_EQ(dump_json(*answer), R"({"ok":false,"error":"invalid event name"})");
    answer = test.page("main").listen("good", [](OrderedJson const&) {}, {{"kind", "Window"}});
    EXPECT_EQ(dump_json(*answer), R"({"ok":false,"error":"invalid event target"})");
}

TEST_F(EventsTest, CoreEmitsFromAnotherThreadArriveInOrderWithoutWaitingForTheMainThread)
{
    listen("toast", "toast-status");
    auto const app = test.handle();
    ASSERT_TRUE(test::finishes_within([app] {
        for (auto const* status : {"recording", "processing", "hidden"})
            (void)app.emit("toast-status", status);
    }));
    EXPECT_TRUE(heard.empty());
    test.host->run_until_idle();
    EXPECT_EQ(heard, (std::vector<std::string>{R"(toast:"recording")", R"(toast:"processing")", R"(toast:"hidden")"}));
}

}  // namespace
}  // namespace tovi::framework
