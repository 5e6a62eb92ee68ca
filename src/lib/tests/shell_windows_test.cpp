#include "lib/login_prompt.h"
#include "lib/placement.h"
#include "lib/result_window.h"
#include "lib/testing/shell_fixture.h"
#include "lib/toast_window.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using framework::Monitor;
using framework::OrderedJson;
using framework::PhysicalPosition;
using framework::PhysicalSize;
using test::ShellFixture;

Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height, double scale)
{
    return Monitor{.name = std::nullopt,
                   .position = {x, y},
                   .size = {width, height},
                   .work_area_position = {x, y},
                   .work_area_size = {width, height},
                   .scale_factor = scale};
}

// Two monitors of different scale side by side, the cursor on the second.
void two_monitors(ShellFixture& shell)
{
    shell.host().set_monitors({monitor(0, 0, 1920, 1080, 1.0), monitor(1920, 0, 3840, 2160, 1.5)});
    shell.host().set_cursor(PhysicalPosition{2500, 500});
}

TEST(BottomCentre, PlacesOnTheMonitorAtItsScale)
{
    struct Case {
        std::string_view name;
        Monitor on;
        double width, distance;
        PhysicalPosition expected;
    };
    Case const cases[] = {
        {"toast, 1080p at 1.0", monitor(0, 0, 1920, 1080, 1.0), 280, 120, {820, 960}},
        {"toast, 4K at 1.5", monitor(0, 0, 3840, 2160, 1.5), 280, 120, {1710, 1980}},
        {"result, second monitor at 1.25", monitor(1920, -200, 2560, 1440, 1.25), 520, 484, {1920 + 955, -200 + 835}},
        {"fractions truncate toward zero", monitor(0, 0, 1366, 768, 1.25), 280, 120, {508, 618}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bottom_centre(c.on, c.width, c.distance), c.expected);
    }
}

TEST(Toast, ShowsClickThroughAtTheBottomOfTheCursorsMonitor)
{
    ShellFixture shell;
    two_monitors(shell);
    show_toast(shell.app(), toast_status::recording);
    shell.run();
    auto const toast = shell.window_state("toast");
    EXPECT_TRUE(toast.visible);
    EXPECT_EQ(toast.size, (PhysicalSize{420, 120}));                   // 280 x 80 at 1.5
    EXPECT_EQ(toast.position, (PhysicalPosition{1920 + 1710, 1980}));  // top 120 logical above the bottom
    EXPECT_TRUE(toast.ignore_cursor_events);
    EXPECT_FALSE(toast.focusable);
    EXPECT_FALSE(toast.focused);
    EXPECT_EQ(shell.received("main", "toast-status"), std::vector<OrderedJson>{"recording"});

    show_toast(shell.app(), toast_status::recording_handsfree);
    shell.run();
    EXPECT_FALSE(shell.window_state("toast").ignore_cursor_events);  // its buttons take clicks

    show_toast(shell.app(), toast_status::processing);
    shell.run();
    EXPECT_TRUE(shell.window_state("toast").ignore_cursor_events);
}

TEST(Toast, CursorOutsideEveryMonitorUsesThePrimary)
{
    ShellFixture shell;
    two_monitors(shell);
    shell.host().set_cursor(PhysicalPosition{-5000, -5000});
    show_toast(shell.app(), toast_status::recording);
    shell.run();
    EXPECT_EQ(shell.window_state("toast").position, (PhysicalPosition{820, 960}));
}

TEST(Toast, HideAlwaysAnnouncesHidden)
{
    ShellFixture shell;
    hide_toast(shell.app());
    hide_toast(shell.app());
    shell.run();
    EXPECT_FALSE(shell.window_state("toast").visible);
    EXPECT_EQ(shell.received("toast", "toast-status"), (std::vector<OrderedJson>{"hidden", "hidden"}));
}

TEST(ResultWindow, ShowsHiddenWindowFocusedAndUpdatesAVisibleOneInPlace)
{
    ShellFixture shell;
    show_result_content(shell.app(), "Answer", "answer", "en", false);
    shell.run();
    auto const first = shell.window_state("result");
    EXPECT_TRUE(first.visible);
    EXPECT_TRUE(first.focused);
    EXPECT_EQ(first.size, (PhysicalSize{520, 420}));
    EXPECT_EQ(first.position, (PhysicalPosition{700, 1080 - 484}));
    EXPECT_EQ(shell.received("result", "result-show").at(0).dump(),
              R"({"text":"Answer","original_text":"answer","language":"en","is_search":false,"is_error":false})");
    EXPECT_TRUE(shell.received("main", "result-show").empty());  // for the result window only

    shell.host().set_cursor(PhysicalPosition{10, 10});
    (void)shell.window("result").set_position({5, 5});
    shell.run();
    show_result_content(shell.app(), "</script>\"); alert(1); //", std::nullopt, "en", true);
    shell.run();
    EXPECT_EQ(shell.window_state("result").position, (PhysicalPosition{5, 5}));
    EXPECT_EQ(
        shell.page("result").scripts().back(),
        R"(window.__updateResultContent && window.__updateResultContent("</script>\"); alert(1); //", null, "en", true))");
}

// The window comes up held at its full height; only the page's fit lets it be seen, once.
TEST(ResultWindow, IsSeenOnlyOnceThePageHasFittedIt)
{
    ShellFixture shell;
    show_result_content(shell.app(), "Answer", std::nullopt, "en", false);
    shell.run();
    EXPECT_TRUE(shell.window_state("result").held);
    EXPECT_NE(std::ranges::find(shell.page("result").operations(), "show held"),
              shell.page("result").operations().end());
    for (double const content : {120.0, 120.0}) {
        ASSERT_TRUE(fit_result_window(shell.app(), content));
        shell.run();
        EXPECT_FALSE(shell.window_state("result").held);
        EXPECT_TRUE(shell.window_state("result").visible);
    }
    auto const& operations = shell.page("result").operations();
    EXPECT_EQ(std::ranges::count(operations, "show"), 1) << "shown for good once, by the first fit";
}

TEST(ResultWindow, CommandStoresContentAndKeepsTheToastAboveIt)
{
    ShellFixture shell;
    show_toast(shell.app(), toast_status::processing);
    shell.run();
    ASSERT_TRUE(show_result_window(shell.app(), shell.state(), "你好", "zh"));
    shell.run();
    ResultContent const expected{"你好", std::nullopt, "zh", false, false};
    EXPECT_EQ(get_pending_result(shell.state()), expected);
    EXPECT_EQ(get_result_content_if_visible(shell.app(), shell.state()), expected);
    auto const& toast_operations = shell.page("toast").operations();
    EXPECT_EQ(toast_operations.back(), "set_always_on_top true");
    EXPECT_TRUE(shell.log.logged("[Result] text length: 6, language: zh"));
    EXPECT_TRUE(shell.log.never_logged("你好"));

    clear_pending_result(shell.state());
    EXPECT_EQ(get_pending_result(shell.state()), std::nullopt);
    ASSERT_TRUE(hide_result_window(shell.app(), system_clock()));
    shell.run();
    EXPECT_EQ(get_result_content_if_visible(shell.app(), shell.state()), std::nullopt);
}

TEST(ResultWindow, FitKeepsTheBottomEdgeAndStaysBetweenMinimumAndFullHeight)
{
    struct Case {
        std::string_view name;
        double scale, content;
        std::uint32_t height_before;
        std::int32_t y_before;
        std::uint32_t height_after;
        std::int32_t y_after;
    };
    Case const cases[] = {
        {"shrinks to content", 1.5, 200, 630, 900, 300, 1230},
        {"never below the minimum", 1.5, 100, 630, 900, 225, 1305},
        {"capped at full height", 1.0, 1000, 300, 600, 420, 480},
        {"already right", 1.0, 300, 300, 600, 300, 600},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture shell;
        shell.host().set_monitors({monitor(0, 0, 3840, 2160, c.scale)});
        auto const result = shell.window("result");
        (void)result.set_size(PhysicalSize{780, c.height_before});
        (void)result.set_position({100, c.y_before});
        shell.run();
        auto const operations_before = shell.page("result").operations().size();
        ASSERT_TRUE(fit_result_window(shell.app(), c.content));
        shell.run();
        auto const after = shell.window_state("result");
        EXPECT_EQ(after.size, (PhysicalSize{780, c.height_after}));
        EXPECT_EQ(after.position, (PhysicalPosition{100, c.y_after}));
        if (c.height_before == c.height_after) {
            EXPECT_EQ(shell.page("result").operations().size(), operations_before);
        }
    }
}

TEST(LoginPrompt, ShowsOverTheDottedToastAndHidesWithIt)
{
    ShellFixture shell;
    show_login_prompt(shell.app());
    shell.run();
    EXPECT_TRUE(LOGIN_PROMPT_SHOWING);
    auto const toast = shell.window_state("toast");
    EXPECT_EQ(toast.size, (PhysicalSize{160, 80}));
    EXPECT_EQ(toast.position, (PhysicalPosition{880, 960}));
    EXPECT_TRUE(toast.ignore_cursor_events);
    auto const prompt = shell.window_state("login-prompt");
    EXPECT_TRUE(prompt.visible);
    EXPECT_EQ(prompt.position, (PhysicalPosition{790, 800}));
    EXPECT_EQ(shell.received("toast", "toast-status"), std::vector<OrderedJson>{"login-dots"});
    EXPECT_TRUE(shell.received("main", "toast-status").empty());
    EXPECT_EQ(shell.received("login-prompt", "login-prompt-shown").size(), 1u);

    show_feature_tip_cmd(shell.app(), "voice-settings");
    EXPECT_TRUE(shell.log.logged("[FeatureTip] Skipping — login prompt is showing"));
    EXPECT_FALSE(FEATURE_TIP_SHOWING);

    shell.state().is_processing = true;
    dismiss_login_prompt(shell.app(), shell.state());
    shell.run();
    EXPECT_FALSE(LOGIN_PROMPT_SHOWING);
    EXPECT_FALSE(shell.window_state("login-prompt").visible);
    EXPECT_TRUE(shell.window_state("toast").visible);  // the dictation still needs it
    EXPECT_TRUE(shell.log.logged("[LoginPrompt] Skipping hide_toast: recording or processing in progress"));

    auto const lines = shell.log.lines().size();
    dismiss_login_prompt(shell.app(), shell.state());
    EXPECT_EQ(shell.log.lines().size(), lines);  // not up: nothing happens
}

TEST(LoginPrompt, NothingShownLeavesNothingSuppressed)
{
    ShellFixture shell;
    shell.host().set_monitors({});
    show_login_prompt(shell.app());
    EXPECT_FALSE(LOGIN_PROMPT_SHOWING);
    show_feature_tip_cmd(shell.app(), "voice-settings");
    EXPECT_FALSE(FEATURE_TIP_SHOWING);
    EXPECT_TRUE(shell.log.logged("[FeatureTip] No monitor found, cannot position window"));
}

TEST(FeatureTip, OneAtATimeAboveTheToast)
{
    ShellFixture shell;
    show_feature_tip_cmd(shell.app(), "voice-settings");
    show_feature_tip(shell.app(), "shortcut-hint", 440, 100);
    shell.run();
    EXPECT_TRUE(shell.log.logged("[FeatureTip] show_feature_tip(tip_type=\"voice-settings\", 340x160)"));
    EXPECT_TRUE(shell.log.logged("[FeatureTip] Skipping — already showing"));
    auto const tip = shell.window_state("feature-tip");
    EXPECT_EQ(tip.size, (PhysicalSize{340, 160}));
    EXPECT_EQ(tip.position.y + static_cast<std::int32_t>(tip.size.height), 1080 - 128);
    EXPECT_EQ(shell.received("feature-tip", "feature-tip-shown"), std::vector<OrderedJson>{"voice-settings"});

    dismiss_feature_tip(shell.app());
    shell.run();
    EXPECT_FALSE(FEATURE_TIP_SHOWING);
    EXPECT_FALSE(shell.window_state("feature-tip").visible);
}

}  // namespace
}  // namespace tovi
