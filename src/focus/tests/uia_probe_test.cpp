#include "focus/focus_threads.h"
#include "focus/tests/test_apps.h"
#include "focus/uia_probe.h"
#include "log/testing/log_capture.h"

#include <gtest/gtest.h>

namespace tovi::focus::test {
namespace {

using sim::UiaNode;

TEST(ProbeUiaSelection, JudgesEditabilityAcrossControlsAndApplications)
{
    struct Case {
        std::string_view name;
        sim::AppBlueprint app;
        Editability expected;
        bool has_value_pattern;
    };
    UiaNode const writable_edit{.control_type = os::uia::edit_control_type_id, .value_pattern = present};
    UiaNode const read_only_edit{
        .control_type = os::uia::edit_control_type_id, .value_pattern = present, .read_only = true};
    UiaNode const read_only_document{
        .control_type = os::uia::document_control_type_id, .value_pattern = present, .read_only = true};
    UiaNode const custom{.control_type = custom_control};
    UiaNode const unfocusable_pane{.control_type = os::uia::pane_control_type_id, .keyboard_focusable = false};
    UiaNode const unfocusable_group{.control_type = group_control, .keyboard_focusable = false};
    auto with_class = [](UiaNode node, std::string name) {
        node.class_name = std::move(name);
        return node;
    };
    auto browser_with_address = [&](std::string address) {
        auto blueprint = app_with(unfocusable_group, "chrome.exe", "Chrome_WidgetWin_1", "Document");
        blueprint.uia.children.insert(blueprint.uia.children.begin(),
                                      UiaNode{.control_type = group_control,
                                              .children = {UiaNode{.control_type = os::uia::edit_control_type_id,
                                                                   .class_name = "OmniboxViewViews",
                                                                   .value_pattern = present,
                                                                   .value = std::move(address)}}});
        return blueprint;
    };
    Case const cases[] = {
        {"writable edit", app_with(writable_edit), Editability::Confirmed, true},
        {"writable value pattern on a custom control",
         app_with(UiaNode{.control_type = custom_control, .value_pattern = present}), Editability::Confirmed, true},
        {"read-only edit", app_with(read_only_edit), Editability::NonEditable, true},
        {"read-only document, known Electron app", app_with(read_only_document, "Slack.exe"), Editability::Assumed,
         true},
        {"read-only document, known app", app_with(read_only_document, "winword.exe"), Editability::Assumed, true},
        {"read-only document elsewhere", app_with(read_only_document), Editability::NonEditable, true},
        {"edit without value pattern", app_with(UiaNode{.control_type = os::uia::edit_control_type_id}),
         Editability::Confirmed, false},
        {"combo box without value pattern", app_with(UiaNode{.control_type = os::uia::combo_box_control_type_id}),
         Editability::Confirmed, false},
        {"document without value pattern", app_with(UiaNode{.control_type = os::uia::document_control_type_id}),
         Editability::Confirmed, false},
        {"value pattern request yields nothing",
         app_with(UiaNode{.control_type = custom_control, .value_pattern = UiaNode::Pattern::Null}),
         Editability::Assumed, false},
        {"read-only flag unreadable",
         app_with(UiaNode{.control_type = custom_control,
                          .value_pattern = present,
                          .failures = {{sim::UiaCall::IsReadOnly, os::hr::e_fail}}}),
         Editability::Assumed, false},
        {"other control", app_with(custom), Editability::Assumed, false},
        {"Windows search", app_with(custom, "SearchHost.exe"), Editability::NonEditable, false},
        {"Explorer desktop", app_with(custom, "explorer.exe", "Progman"), Editability::NonEditable, false},
        {"Explorer taskbar", app_with(custom, "explorer.exe", "Shell_TrayWnd"), Editability::NonEditable, false},
        {"Explorer folder window", app_with(custom, "explorer.exe", "CabinetWClass"), Editability::Assumed, false},
        {"disabled writable edit",
         app_with(UiaNode{.control_type = os::uia::edit_control_type_id, .enabled = false, .value_pattern = present}),
         Editability::NonEditable, false},
        {"enabled flag unreadable counts as enabled",
         app_with(UiaNode{.control_type = os::uia::edit_control_type_id,
                          .value_pattern = present,
                          .failures = {{sim::UiaCall::IsEnabled, os::hr::e_fail}}}),
         Editability::Confirmed, true},
        {"Chromium content pane in any process", app_with(with_class(unfocusable_pane, "Chrome_RenderWidgetHostHWND")),
         Editability::Assumed, false},
        {"Chromium class on a group is not looked at", app_with(with_class(unfocusable_group, "Chrome_WidgetWin_1")),
         Editability::NonEditable, false},
        {"unfocusable pane in a known Electron app", app_with(unfocusable_pane, "notion.exe"), Editability::Assumed,
         false},
        {"unfocusable pane elsewhere", app_with(unfocusable_pane), Editability::NonEditable, false},
        {"browser, text pattern",
         app_with(UiaNode{.control_type = group_control, .keyboard_focusable = false, .text_pattern = present},
                  "msedge.exe"),
         Editability::Assumed, false},
        {"browser on the online documents host", browser_with_address("https://docs.qq.com/doc/abc"),
         Editability::Assumed, false},
        {"browser on another address", browser_with_address("https://example.org/"), Editability::NonEditable, false},
        {"browser, document title in any case",
         app_with(unfocusable_group, "firefox.exe", "MozillaWindowClass", "Plan - TENCENT Docs"), Editability::Assumed,
         false},
        {"browser, Chinese document title",
         app_with(unfocusable_group, "chrome.exe", "Chrome_WidgetWin_1", "计划 - 腾讯文档"), Editability::Assumed,
         false},
        {"DirectUI chat app", app_with(unfocusable_group, "QQ.exe"), Editability::Assumed, false},
        {"name merely containing qq", app_with(unfocusable_group, "qqmusic.exe"), Editability::NonEditable, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Desktop desk;
        desk.launch_focused(c.app);
        Com com(desk.ui_automation());
        auto const info = probe_uia_selection(desk.services());
        ASSERT_TRUE(info) << info.error().text();
        EXPECT_EQ(editability_name(info->editability), editability_name(c.expected));
        EXPECT_EQ(info->has_value_pattern, c.has_value_pattern);
    }
}

TEST(ProbeUiaSelection, ReadsTheSelectedRanges)
{
    struct Case {
        std::string_view name;
        UiaNode node;
        std::optional<std::string> expected;
    };
    Case const cases[] = {
        {"the application's selection", {.text_pattern = present}, "pick"},
        {"two ranges", {.text_pattern = present, .selection = std::vector<std::string>{"A", "B"}}, "A\nB"},
        {"an empty range between adds nothing",
         {.text_pattern = present, .selection = std::vector<std::string>{"A", "", "B"}},
         "A\nB"},
        {"no ranges", {.text_pattern = present, .selection = std::vector<std::string>{}}, std::nullopt},
        {"no text pattern", {}, std::nullopt},
        {"selection unreadable",
         {.text_pattern = present, .failures = {{sim::UiaCall::Selection, os::hr::e_fail}}},
         std::nullopt},
        {"disabled element still gives its selection", {.enabled = false, .text_pattern = present}, "pick"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Desktop desk;
        desk.launch_focused(app_with(c.node));
        Com com(desk.ui_automation());
        auto const info = probe_uia_selection(desk.services());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->selected_text, c.expected);
        EXPECT_EQ(info->control_type, os::uia::edit_control_type_id);
    }
}

TEST(ProbeUiaSelection, FailsOnlyWithoutAutomationOrFocusedElement)
{
    sim::Desktop desk;
    desk.launch_focused(app_with({}));
    Com com(desk.ui_automation());
    desk.ui_automation().fail_next(sim::UiaCall::CreateAutomation, os::hr::e_access_denied);
    EXPECT_EQ(probe_uia_selection(desk.services()).error().text(),
              "CoCreateInstance CUIAutomation: Access is denied. (0x80070005)");
    desk.ui_automation().fail_next(sim::UiaCall::FocusedElement, os::hr::uia_e_element_not_available);
    EXPECT_EQ(probe_uia_selection(desk.services()).error().text(),
              "GetFocusedElement: The element is not available. (0x80040201)");
    desk.ui_automation().fail_next(sim::UiaCall::ControlType, os::hr::e_fail);
    EXPECT_EQ(probe_uia_selection(desk.services())->control_type, 0);
}

TEST(ProbeUiaSelection, AddressSearchStopsAtTheDepthLimit)
{
    sim::Desktop desk;
    UiaNode omnibox{.class_name = "OmniboxViewViews", .value_pattern = present, .value = "https://docs.qq.com/x"};
    auto blueprint = app_with({});
    blueprint.uia.children.push_back(UiaNode{.children = {omnibox}});  // window -> group -> address bar
    auto& app = desk.launch_focused(blueprint);
    Com com(desk.ui_automation());
    auto automation = desk.ui_automation().create_automation();
    auto root = (*automation)->element_from_handle(app.window());
    auto walker = (*automation)->control_view_walker();
    EXPECT_EQ(find_browser_url(**walker, **root, 0), std::nullopt);
    EXPECT_EQ(find_browser_url(**walker, **root, 2), std::nullopt) << "two levels: the window and the group";
    EXPECT_EQ(find_browser_url(**walker, **root, 3), "https://docs.qq.com/x");
}

TEST(WarmupUia, LogsAndBalancesCom)
{
    sim::Desktop desk;
    log::test::LogCapture log{desk.clock()};
    warmup_uia(desk.services(), desk.clock());
    EXPECT_TRUE(log.logged("[Selection] UIA warmup completed in 0ms"));
    desk.ui_automation().fail_next(sim::UiaCall::CreateAutomation, os::hr::e_fail);
    start_uia_warmup_thread(desk.services(), desk.clock());
    wait_for_focus_threads();
    EXPECT_TRUE(log.logged("[Selection] UIA warmup failed (non-fatal): Unspecified error (0x80004005) (0ms)"));
    EXPECT_TRUE(desk.ui_automation().com_balanced());
}

}  // namespace
}  // namespace tovi::focus::test
