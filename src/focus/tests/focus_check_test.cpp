#include "focus/focus_check.h"
#include "focus/focus_threads.h"
#include "focus/selection_probe.h"
#include "focus/tests/test_apps.h"
#include "log/testing/log_capture.h"
#include "platform/windows/testing/clock_driver.h"

#include <gtest/gtest.h>

namespace tovi::focus::test {
namespace {

using platform::test::run_on_clock;
using sim::UiaNode;

struct FocusCheckScene {
    FocusCheckScene() { reset_selection_stores(); }
    ~FocusCheckScene()
    {
        desk.ui_automation().release_hangs();
        wait_for_focus_threads();
    }
    FocusCheckResult check(bool check_ui_automation = true)
    {
        return run_on_clock(
            desk.clock(), [&] { return check_focus_before_paste(desk.services(), desk.clock(), check_ui_automation); });
    }
    sim::Desktop desk;
    log::test::LogCapture log{desk.clock()};
};

// An element covering `percent` of the 800 x 600 client area: 600 rows of the width that gives it.
os::Rect covering(double percent)
{
    auto const width = static_cast<std::int32_t>(800 * 600 * percent / 100 / 600);
    return os::Rect{0, 0, width - 1, 599};
}

TEST(CheckFocusBeforePaste, JudgesTheFocusedElement)
{
    struct Case {
        std::string_view name;
        UiaNode focused;
        std::optional<os::Rect> caret;
        std::uint32_t cursor;
        std::optional<std::string> reason;  // none: the paste may go ahead
        std::optional<std::string> control_type;
    };
    UiaNode const no_value_custom{.control_type = custom_control};
    auto const arrow = os::idc::arrow;
    auto const ibeam = os::idc::ibeam;
    os::Rect const caret{10, 10, 11, 26};
    Case const cases[] = {
        {"writable edit",
         {.control_type = os::uia::edit_control_type_id, .value_pattern = present},
         {},
         arrow,
         {},
         "Edit"},
        {"disabled button",
         {.control_type = os::uia::button_control_type_id, .enabled = false},
         caret,
         ibeam,
         "Control is disabled (type=Button)",
         "Button"},
        {"read-only document with a caret",
         {.control_type = os::uia::document_control_type_id, .value_pattern = present, .read_only = true},
         caret,
         arrow,
         {},
         "Document"},
        {"read-only with an I-beam",
         {.control_type = os::uia::document_control_type_id, .value_pattern = present, .read_only = true},
         {},
         ibeam,
         {},
         "Document"},
        {"read-only without signals",
         {.control_type = os::uia::edit_control_type_id, .value_pattern = present, .read_only = true},
         {},
         arrow,
         "Explicitly readonly (type=Edit, ValuePattern.IsReadOnly=true)",
         "Edit"},
        {"ARIA textbox in any case", {.control_type = custom_control, .aria_role = "TextBox"}, {}, arrow, {}, "Custom"},
        {"ARIA role of two words",
         {.control_type = custom_control, .aria_role = "text input"},
         {},
         arrow,
         "No editable signals (type=Custom, no ValuePattern, no I-Beam, no Caret)",
         "Custom"},
        {"no value pattern, caret", no_value_custom, caret, arrow, {}, "Custom"},
        {"I-beam over 85 %",
         {.control_type = custom_control, .bounds = covering(85)},
         {},
         ibeam,
         "Large area with no ValuePattern (type=Custom, area=85.0%)",
         "Custom"},
        {"I-beam over 79.9 %", {.control_type = custom_control, .bounds = covering(79.9)}, {}, ibeam, {}, "Custom"},
        {"I-beam, bounds unavailable", {.control_type = custom_control}, {}, ibeam, {}, "Custom"},
        {"type outside the standard range",
         {.control_type = 60000},
         {},
         arrow,
         "No editable signals (type=Unknown, no ValuePattern, no I-Beam, no Caret)",
         std::nullopt},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FocusCheckScene scene;
        auto blueprint = app_with(c.focused);
        blueprint.caret = c.caret;
        blueprint.cursor = c.cursor;
        scene.desk.launch_focused(blueprint);
        record_foreground_window(scene.desk.windows());
        auto const result = scene.check();
        EXPECT_EQ(result.can_paste, !c.reason);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.control_type, c.control_type);
        EXPECT_TRUE(result.details.window_same);
        EXPECT_EQ(result.details.is_editable, !c.reason);
        EXPECT_EQ(result.details.is_enabled, c.focused.enabled);
        EXPECT_EQ(scene.log.logged("[FocusTracker] All checks PASSED, can_paste=true"), !c.reason);
    }
}

TEST(CheckFocusBeforePaste, WindowChangedIsRefused)
{
    FocusCheckScene scene;
    scene.desk.launch_focused(sim::edit_box());
    record_foreground_window(scene.desk.windows());
    scene.desk.launch_focused(sim::edit_box());
    auto const json = to_json(scene.check());
    EXPECT_EQ(json.dump(), R"({"can_paste":false,"reason":"Window changed","control_type":null,"details":)"
                           R"({"window_same":false,"is_editable":null,"is_enabled":null,"is_keyboard_focusable":null,)"
                           R"("is_readonly":null}})");
    EXPECT_EQ(scene.log.lines_containing("[FocusTracker] Layer 1 FAILED: window changed").size(), 1u);
}

TEST(CheckFocusBeforePaste, NeverRecordedWindowDiffersFromAnyWindow)
{
    FocusCheckScene scene;
    scene.desk.launch_focused(sim::edit_box());
    EXPECT_EQ(scene.check().reason, "Window changed");
}

TEST(CheckFocusBeforePaste, AllowsWhateverLayerTwoCannotTell)
{
    struct Case {
        std::string_view name;
        std::function<void(sim::Desktop&)> fault;
        bool check_ui_automation;
        std::string_view log_line;
    };
    Case const cases[] = {
        {"layer 2 not asked for", [](sim::Desktop&) {}, false, "[FocusTracker] Layer 2 SKIPPED: disabled by parameter"},
        {"COM refused",
         [](sim::Desktop& d) { d.ui_automation().fail_next(sim::UiaCall::CoInitialize, os::hr::e_fail); }, true,
         "UIA error: Failed to initialize COM: Unspecified error (0x80004005)"},
        {"no automation",
         [](sim::Desktop& d) { d.ui_automation().fail_next(sim::UiaCall::CreateAutomation, os::hr::e_fail); }, true,
         "UIA error: Failed to create UIAutomation: Unspecified error (0x80004005)"},
        {"no focused element",
         [](sim::Desktop& d) { d.ui_automation().fail_next(sim::UiaCall::FocusedElement, os::hr::e_fail); }, true,
         "UIA error: Failed to get focused element: Unspecified error (0x80004005)"},
        {"application hangs UI Automation",
         [](sim::Desktop& d) { d.ui_automation().hang_next(sim::UiaCall::FocusedElement); }, true,
         "[FocusTracker] UIA check timed out (500ms) - allowing paste"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FocusCheckScene scene;
        scene.desk.launch_focused(app_with({.control_type = custom_control, .enabled = false}));
        record_foreground_window(scene.desk.windows());
        c.fault(scene.desk);
        auto const started = scene.desk.clock().steady_now();
        auto const result = scene.check(c.check_ui_automation);
        // About the limit at most: the clock driver may run a little past the deadline.
        EXPECT_LE(scene.desk.clock().steady_now() - started, focus_check_limit + std::chrono::milliseconds(100));
        EXPECT_TRUE(result.can_paste);
        EXPECT_EQ(result.reason, std::nullopt);
        EXPECT_EQ(result.details, FocusDetails{.window_same = true});
        EXPECT_TRUE(scene.log.logged(c.log_line));
        EXPECT_TRUE(scene.desk.ui_automation().com_balanced() || c.name == "application hangs UI Automation");
    }
}

TEST(CheckFocusBeforePaste, LogsTheFactsGathered)
{
    FocusCheckScene scene;
    auto blueprint = app_with({.control_type = os::uia::edit_control_type_id,
                               .aria_role = "textbox",
                               .aria_properties = "multiline=true",
                               .bounds = covering(50),
                               .value_pattern = present});
    blueprint.caret = os::Rect{10, 10, 11, 26};
    scene.desk.launch_focused(blueprint);
    record_foreground_window(scene.desk.windows());
    ASSERT_TRUE(scene.check().can_paste);
    EXPECT_TRUE(scene.log.logged("[FocusTracker] Layer 2 state: type=Edit, writable, enabled, focusable, has-caret, "
                                 "I-Beam, area_ratio=50.0%"));
    EXPECT_TRUE(scene.log.logged("[FocusTracker] Layer 2 ARIA: role='textbox', props='multiline=true'"));
    EXPECT_TRUE(scene.log.logged("[FocusTracker] Caret detected: hwnd=0x"));
}

TEST(ControlTypeName, NamesTheStandardRange)
{
    EXPECT_EQ(control_type_name(50000), "Button");
    EXPECT_EQ(control_type_name(50020), "Text");
    EXPECT_EQ(control_type_name(50033), "Pane");
    EXPECT_EQ(control_type_name(50040), "AppBar");
    EXPECT_EQ(control_type_name(49999), std::nullopt);
    EXPECT_EQ(control_type_name(50041), std::nullopt);
}

}  // namespace
}  // namespace tovi::focus::test
