#include "framework/channel.h"
#include "framework/tests/test_app.h"

#include <gtest/gtest.h>

#include <thread>

namespace tovi::framework {
namespace {

using test::TestApp;

// "plugin:stream|start" {onEvent, count}: sends 0..count-1 on the channel from a thread of its own.
// "plugin:stream|later" {onEvent}: keeps the channel for the test to send on.
struct StreamPlugin final : Plugin {
    std::string_view name() const override { return "stream"; }
    void invoke(std::string_view command, Invoke call) override
    {
        auto channel = Channel::from_argument(call, "onEvent");
        if (!channel)
            return call.reject(channel.error().text());
        if (command == "later") {
            kept = *channel;
            return call.resolve(nullptr);
        }
        auto const count = call.args.value("count", 0);
        workers.emplace_back([channel = *channel, count] {
            for (int i = 0; i < count; ++i)
                channel.send(OrderedJson{{"event", "Progress"}, {"data", {{"chunkLength", i}}}});
        });
        call.resolve(nullptr);
    }
    ~StreamPlugin() override
    {
        for (auto& worker : workers)
            worker.join();
    }
    std::vector<std::thread> workers;
    std::optional<Channel> kept;
};

struct ChannelTest : ::testing::Test {
    void SetUp() override
    {
        auto context = test::test_context();
        for (auto const* key : {"plugin:stream|start", "plugin:stream|later"})
            context.authority.allow(key, {{"*"}, std::nullopt});
        builder.plugin(std::make_unique<StreamPlugin>());
        test = TestApp::build(builder, std::move(context));
        test.start();
    }
    StreamPlugin& plugin() { return *test.handle().plugin<StreamPlugin>(); }
    Builder builder;
    TestApp test;
};

TEST_F(ChannelTest, MessagesFromAWorkerArriveInOrder)
{
    auto& page = test.page("main");
    std::vector<int> received;
    auto const id = page.register_callback([&](OrderedJson const& m) { received.push_back(m["data"]["chunkLength"]); });
    auto const answer = page.invoke("plugin:stream|start", {{"onEvent", {{"__channel", id}}}, {"count", 1000}});
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["ok"], true);
    while (received.size() < 1000 && test.host->wait_and_run()) {
    }
    // The worker may still hold the app from its last send: join it here, or the app could end on
    // that thread and the plugin would join the thread it runs on.
    for (auto& worker : plugin().workers)
        worker.join();
    plugin().workers.clear();
    ASSERT_EQ(received.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(received[i], i);
    EXPECT_TRUE(test.page("toast").received().empty());
}

TEST_F(ChannelTest, BelongsToOnePageLoad)
{
    auto& page = test.page("main");
    int old_page = 0, new_page = 0;
    auto const id = page.register_callback([&](OrderedJson const&) { ++old_page; });
    ASSERT_TRUE(page.invoke("plugin:stream|later", {{"onEvent", {{"__channel", id}}}}));
    plugin().kept->send({{"event", "Started"}});
    test.host->run_until_idle();
    EXPECT_EQ(old_page, 1);

    page.reload();
    EXPECT_EQ(page.register_callback([&](OrderedJson const&) { ++new_page; }), id) << "ids start again after a reload";
    plugin().kept->send({{"event", "Finished"}});
    test.host->run_until_idle();
    EXPECT_EQ(new_page, 0) << "an old page's channel reached the new page";
    EXPECT_EQ(old_page, 1);

    auto const again = page.register_callback([&](OrderedJson const&) { ++new_page; });
    ASSERT_TRUE(page.invoke("plugin:stream|later", {{"onEvent", {{"__channel", again}}}}));
    ASSERT_TRUE(test.window("main").destroy());
    test.host->run_until_idle();
    plugin().kept->send({{"event", "Finished"}});
    EXPECT_EQ(test.host->run_until_idle(), 1u) << "the send still runs, and finds no window";
    EXPECT_EQ(new_page, 0);
}

TEST_F(ChannelTest, MalformedChannelIsAnArgumentError)
{
    std::string const error =
        R"(invalid args `onEvent` for command `start`: expected a channel {"__channel": <callback id>})";
    for (auto const& bad :
         {Json::object(), Json{{"onEvent", 3}}, Json{{"onEvent", "__CHANNEL__:3"}},
          Json{{"onEvent", {{"__channel", "3"}}}}, Json{{"onEvent", {{"__channel", 0}}}},
          Json{{"onEvent", {{"__channel", -1}}}}, Json{{"onEvent", {{"__channel", 1.5}}}},
          Json{{"onEvent", {{"__channel", 4294967296}}}}, Json{{"onEvent", {{"__channel", 3}, {"extra", true}}}}}) {
        SCOPED_TRACE(bad.dump());
        auto const answer = test.page("main").invoke("plugin:stream|start", bad);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, (OrderedJson{{"ok", false}, {"error", error}}));
    }
}

}  // namespace
}  // namespace tovi::framework
