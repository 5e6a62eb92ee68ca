#include "framework/plugins/clipboard.h"
#include "framework/tests/test_app.h"
#include "os/sim/clipboard.h"

#include <gtest/gtest.h>

namespace tovi::framework {
namespace {

using test::TestApp;

struct ClipboardPluginTest : ::testing::Test {
    void SetUp() override
    {
        auto context = test::test_context();
        for (auto const* key : {"plugin:clipboard-manager|write_text", "plugin:clipboard-manager|read_text"})
            context.authority.allow(key, {{"*"}, std::nullopt});
        builder.plugin(std::make_unique<plugins::ClipboardPlugin>(clipboard));
        test = TestApp::build(builder, std::move(context));
        test.start();
    }
    // The plugin answers from its own thread: pump the main thread until the answer is there.
    std::string call(std::string const& command, Json args = Json::object())
    {
        auto& page = test.page("result");
        auto const reply = page.invoke_later("plugin:clipboard-manager|" + command, std::move(args));
        while (!page.answer(reply) && test.host->wait_and_run()) {
        }
        auto const answer = page.answer(reply);
        return answer ? answer->dump() : "<no answer>";
    }
    ManualClock clock;
    sim::Clipboard clipboard{clock};
    Builder builder;
    TestApp test;
};

TEST_F(ClipboardPluginTest, WritesAndReadsTextThroughTheSystemClipboard)
{
    EXPECT_EQ(call("write_text", {{"text", "Copied result ✓"}}), R"({"ok":true,"value":null})");
    EXPECT_EQ(clipboard.text(), "Copied result ✓");
    EXPECT_EQ(call("read_text"), R"({"ok":true,"value":"Copied result ✓"})");
}

TEST_F(ClipboardPluginTest, FailuresReachThePageAsTheirText)
{
    clipboard.fail_next(sim::Clipboard::Op::WriteText, Error("OpenClipboard failed: access denied"));
    EXPECT_EQ(call("write_text", {{"text", "x"}}), R"({"ok":false,"error":"OpenClipboard failed: access denied"})");
    EXPECT_EQ(call("write_text", {{"text", 5}}),
              R"({"ok":false,"error":"invalid args `text` for command `write_text`: expected a string"})");
    EXPECT_EQ(call("write_text"),
              R"({"ok":false,"error":"invalid args `text` for command `write_text`: missing required key text"})");
    clipboard.fail_next(sim::Clipboard::Op::ReadText, Error("The clipboard holds no text"));
    EXPECT_EQ(call("read_text"), R"({"ok":false,"error":"The clipboard holds no text"})");
    EXPECT_EQ(clipboard.history().size(), 0u);
}

}  // namespace
}  // namespace tovi::framework
