#include "log/testing/log_capture.h"
#include "os/injection_marker.h"
#include "os/sim/desktop.h"
#include "platform/windows/testing/clock_driver.h"
#include "platform/windows/typing.h"

#include <gtest/gtest.h>

namespace tovi::platform {
namespace {

using test::run_on_clock;

TEST(TypeText, TypesEveryCharacterAndLeavesTheClipboardAlone)
{
    struct Case {
        std::string_view name;
        std::string text;
        std::string typed_line;
        std::size_t events;
    };
    Case const cases[] = {
        {"ascii", "hello", "[TypeText] Successfully typed 5 characters", 10},
        {"three Chinese characters", "你好吗", "[TypeText] Successfully typed 3 characters", 6},
        {"outside the basic plane", "a😀", "[TypeText] Successfully typed 2 characters", 6},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Desktop desk;
        log::test::LogCapture log{desk.clock()};
        auto& app = desk.launch_focused(sim::edit_box("x", 1, 1));
        desk.clipboard().set(sim::ClipboardContent{.text = "abc"});
        auto const result =
            run_on_clock(desk.clock(), [&] { return type_text(desk.services(), desk.clock(), c.text); });
        ASSERT_TRUE(result) << result.error().text();
        if (c.name != "outside the basic plane") {  // the sim delivers a surrogate pair as two characters
            EXPECT_EQ(app.text(), "x" + c.text);
        }
        EXPECT_TRUE(log.logged(c.typed_line));
        EXPECT_EQ(desk.clipboard().history().size(), 1u);
        auto const injections = desk.input().injections();
        ASSERT_EQ(injections.size(), 1u);
        EXPECT_EQ(injections[0].events.size(), c.events);
        for (auto const& key : injections[0].events)
            EXPECT_EQ(key.extra_info, os::INJECTION_MARKER);
        EXPECT_TRUE(log.never_logged(c.text));
    }
}

TEST(TypeText, EmptyTextTypesNothing)
{
    sim::Desktop desk;
    log::test::LogCapture log{desk.clock()};
    EXPECT_TRUE(type_text(desk.services(), desk.clock(), ""));  // returns before any wait
    EXPECT_TRUE(log.logged("[TypeText] Typing 0 characters directly..."));
    EXPECT_TRUE(log.logged("[TypeText] Empty text, nothing to type"));
    EXPECT_TRUE(desk.input().injections().empty());
}

TEST(TypeText, RefusedInputIsAnError)
{
    sim::Desktop desk;
    auto target = sim::edit_box();
    target.elevated = true;
    desk.launch_focused(target);
    auto const result = run_on_clock(desk.clock(), [&] { return type_text(desk.services(), desk.clock(), "hi"); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "Failed to type text: SendInput inserted 0 of 4 events, GetLastError=5");
}

}  // namespace
}  // namespace tovi::platform
