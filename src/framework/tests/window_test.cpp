#include "framework/tests/test_app.h"

#include <gtest/gtest.h>

namespace tovi::framework {
namespace {

using test::TestApp;

Monitor monitor_at(std::int32_t x, std::uint32_t width, std::uint32_t height, double scale)
{
    return Monitor{"m", {x, 0}, {width, height}, {x, 0}, {width, height}, scale};
}

TEST(Window, StartsHiddenWithItsConfiguredGeometryAndFlags)
{
    Builder builder;
    auto test = TestApp::build(builder);
    test.start();

    auto const main = test.window("main").state();
    ASSERT_TRUE(main);
    EXPECT_FALSE(main->visible);
    EXPECT_EQ(main->size, (PhysicalSize{480, 680}));
    EXPECT_EQ(main->position, (PhysicalPosition{720, 200}));  // centred on 1920x1080
    auto const toast = test.window("toast").state();
    EXPECT_TRUE(toast->always_on_top);
    EXPECT_EQ(toast->position, (PhysicalPosition{0, 0}));
    EXPECT_TRUE(test.page("toast").operations().empty());
}

TEST(Window, ChangesFromAnotherThreadNeverWaitForTheMainThread)
{
    Builder builder;
    auto test = TestApp::build(builder);
    test.start();
    auto const toast = test.window("toast");
    bool visible_seen = false;

    // The main thread is busy (not pumping) the whole time: nothing here may wait for it.
    ASSERT_TRUE(test::finishes_within([&] {
        (void)toast.set_size(LogicalSize{280, 80});
        (void)toast.set_position({820, 880});
        (void)toast.show();
        (void)toast.set_ignore_cursor_events(true);
        (void)toast.set_focusable(false);
        (void)toast.eval("window.__updateResultContent && window.__updateResultContent(\"hi\", null, \"en\", false)");
        (void)test.handle().emit("toast-status", "recording");
        visible_seen = toast.is_visible().value_or(false);
    }));

    EXPECT_TRUE(visible_seen);  // answered from the model, before the host did anything
    EXPECT_TRUE(test.page("toast").operations().empty());
    test.host->run_until_idle();
    EXPECT_EQ(
        test.page("toast").operations(),
        (std::vector<std::string>{
            "set_size 280x80", "set_position 820,880", "show", "set_ignore_cursor_events true", "set_focusable false",
            R"(eval window.__updateResultContent && window.__updateResultContent("hi", null, "en", false))"}));
}

TEST(Window, GeometryFollowsTheMonitorItIsOn)
{
    Builder builder;
    auto test = TestApp::build(builder);
    test.host->set_monitors({monitor_at(0, 1920, 1080, 1.0), monitor_at(1920, 2560, 1440, 1.5)});
    test.start();
    auto const result = test.window("result");

    ASSERT_TRUE(result.set_position({2000, 100}));
    ASSERT_EQ(result.scale_factor(), 1.5);
    ASSERT_TRUE(result.set_size(LogicalSize{520, 420}));
    EXPECT_EQ(result.outer_size(), (PhysicalSize{780, 630}));
    // The configured minimum of 400 x 150 logical pixels holds whatever is asked.
    ASSERT_TRUE(result.set_size(PhysicalSize{100, 40}));
    EXPECT_EQ(result.outer_size(), (PhysicalSize{600, 225}));
    ASSERT_TRUE(result.center());
    EXPECT_EQ(result.outer_position(), (PhysicalPosition{1920 + 980, 607}));
    auto const monitor = result.current_monitor();
    ASSERT_TRUE(monitor && *monitor);
    EXPECT_EQ((*monitor)->position.x, 1920);

    test.host->set_cursor(PhysicalPosition{2100, 50});
    EXPECT_EQ(test.handle().cursor_position(), (PhysicalPosition{2100, 50}));
    EXPECT_EQ(test.handle().primary_monitor()->position.x, 0);
}

TEST(Window, CloseRequestMayBePreventedOtherwiseTheWindowIsDestroyed)
{
    std::vector<std::string> events;
    Builder builder;
    builder.on_window_event([&](Window const& window, WindowEvent& event) {
        auto const kind = event.kind == WindowEvent::Kind::CloseRequested ? "close-requested" : "destroyed";
        events.push_back(window.label() + ":" + kind);
        if (event.kind == WindowEvent::Kind::CloseRequested && window.label() == "main") {
            event.prevent_close();
            (void)window.hide();
        }
    });
    auto test = TestApp::build(builder);
    test.start();
    auto const main = test.window("main");
    auto const onboarding = test.window("onboarding");
    ASSERT_TRUE(main.show());

    test.host->request_close("main");
    ASSERT_TRUE(onboarding.close());
    test.host->run_until_idle();

    EXPECT_EQ(events,
              (std::vector<std::string>{"main:close-requested", "onboarding:close-requested", "onboarding:destroyed"}));
    EXPECT_TRUE(test.handle().get_window("main").has_value());
    EXPECT_EQ(main.is_visible(), false);
    EXPECT_FALSE(test.handle().get_window("onboarding").has_value());
    EXPECT_FALSE(test.host->has_window("onboarding"));
    EXPECT_FALSE(onboarding.show());
    EXPECT_FALSE(onboarding.is_visible());
}

}  // namespace
}  // namespace tovi::framework
