#include "focus/selection_reader.h"
#include "focus/tests/test_apps.h"
#include "log/testing/log_capture.h"
#include "platform/windows/clipboard_operation.h"
#include "platform/windows/testing/clock_driver.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovi::focus::test {
namespace {

using platform::test::run_on_clock;
using sim::UiaNode;

struct Read {
    SelectionInfo info;
    bool copy_probe_ran = false;
};

Read read_selection(sim::Desktop& desk, log::test::LogCapture& log)
{
    Read read{
        .info = run_on_clock(desk.clock(), [&] { return get_selected_text_with_info(desk.services(), desk.clock()); })};
    read.copy_probe_ran = log.logged("[Selection] Attempting clipboard Ctrl+C fallback...");
    platform::restore_pending_clipboard_now();
    return read;
}

TEST(GetSelectedTextWithInfo, AppliesTheApplicationRulesAndTheCopyProbe)
{
    struct Case {
        std::string_view name;
        sim::AppBlueprint app;
        Editability expected;
        std::optional<std::string> text;
        bool copy_probe_ran;
    };
    UiaNode const custom{.control_type = custom_control};
    UiaNode const text_only_custom{.control_type = custom_control, .text_pattern = present};
    UiaNode const pane{.control_type = os::uia::pane_control_type_id};
    UiaNode const text_control{.control_type = os::uia::text_control_type_id};
    UiaNode const both_patterns{.control_type = os::uia::edit_control_type_id,
                                .value_pattern = present,
                                .text_pattern = present,
                                .selection = std::vector<std::string>{}};
    UiaNode const edit_without_value{.control_type = os::uia::edit_control_type_id};
    UiaNode const disabled_selected{.control_type = custom_control, .enabled = false, .text_pattern = present};
    Case const cases[] = {
        {"known app promotes Assumed", app_with(custom, "WINWORD.EXE"), Editability::Confirmed, "pick", true},
        {"editor named Code.exe", app_with(custom, "Code.exe"), Editability::Confirmed, "pick", true},
        {"VS Code on Linux", app_with(custom, "/usr/share/code/code"), Editability::Confirmed, "pick", true},
        {"Cursor on Linux", app_with(custom, "/opt/Cursor/cursor"), Editability::Confirmed, "pick", true},
        {"Linux names match whole", app_with(custom, "/usr/bin/xcode-tool"), Editability::Assumed, "pick", true},
        {"only the file name counts", app_with(custom, "/home/tim/bin/tool"), Editability::Assumed, "pick", true},
        {"mini-program host stays Assumed", app_with(custom, "WeChatAppEx.exe"), Editability::Assumed, "pick", true},
        {"unknown app stays Assumed", app_with(custom), Editability::Assumed, "pick", true},
        {"yuanbao with text pattern",
         app_with(
             UiaNode{.control_type = custom_control, .text_pattern = present, .selection = std::vector<std::string>{}},
             "yuanbao.exe"),
         Editability::Confirmed, "pick", true},
        {"yuanbao without text pattern", app_with(custom, "yuanbao.exe"), Editability::Assumed, "pick", true},
        {"longer name containing yuanbao",
         app_with(
             UiaNode{.control_type = custom_control, .text_pattern = present, .selection = std::vector<std::string>{}},
             "yuanbao.exe.helper.exe"),
         Editability::Assumed, "pick", true},
        {"pane without text: a terminal, no probe", app_with(pane), Editability::Assumed, std::nullopt, false},
        {"text control: no probe", app_with(text_control), Editability::Assumed, std::nullopt, false},
        {"pane in QQ is probed", app_with(pane, "qq.exe"), Editability::Confirmed, "pick", true},
        {"pane in a document editor is probed", app_with(pane, "Notion.exe"), Editability::Confirmed, "pick", true},
        {"both patterns, no selection: taken at its word", app_with(both_patterns), Editability::Confirmed,
         std::nullopt, false},
        {"both patterns in a document editor", app_with(both_patterns, "dingtalk.exe"), Editability::Confirmed, "pick",
         true},
        {"QQ: copied text without value pattern demotes", app_with(edit_without_value, "qq.exe"),
         Editability::NonEditable, "pick", true},
        {"QQ rule needs the exact name", app_with(edit_without_value, "qqmusic.exe"), Editability::Confirmed, "pick",
         true},
        {"NonEditable without text: no probe", app_with(UiaNode{.control_type = custom_control, .enabled = false}),
         Editability::NonEditable, std::nullopt, false},
        {"Notion selection upgrades NonEditable", app_with(disabled_selected, "notion.exe"), Editability::Confirmed,
         "pick", false},
        {"UIA selection elsewhere keeps NonEditable", app_with(disabled_selected), Editability::NonEditable, "pick",
         false},
        {"text-pattern control with its own selection", app_with(text_only_custom), Editability::Assumed, "pick",
         false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Desktop desk;
        log::test::LogCapture log{desk.clock()};
        desk.launch_focused(c.app);
        desk.clipboard().set(sim::ClipboardContent{.text = "user clipboard"});
        auto const read = read_selection(desk, log);
        EXPECT_EQ(editability_name(read.info.editability), editability_name(c.expected));
        EXPECT_EQ(read.info.selected_text, c.text);
        EXPECT_EQ(read.copy_probe_ran, c.copy_probe_ran);
        EXPECT_EQ(desk.clipboard().text(), "user clipboard");
        EXPECT_TRUE(log.never_logged("pick"));
        EXPECT_TRUE(desk.ui_automation().com_balanced());
    }
}

TEST(GetSelectedTextWithInfo, WithoutUiAutomationFallsBackToTheCopyProbe)
{
    for (auto const call : {sim::UiaCall::CreateAutomation, sim::UiaCall::FocusedElement}) {
        sim::Desktop desk;
        log::test::LogCapture log{desk.clock()};
        desk.launch_focused(
            app_with({.control_type = os::uia::edit_control_type_id, .value_pattern = present}, "winword.exe"));
        desk.ui_automation().fail_next(call, os::hr::e_fail);
        auto const read = read_selection(desk, log);
        EXPECT_EQ(read.info.editability, Editability::Assumed) << "no application rule on this path";
        EXPECT_EQ(read.info.selected_text, "pick");
        EXPECT_FALSE(read.info.has_text_pattern);
        EXPECT_FALSE(read.info.has_value_pattern);
        EXPECT_EQ(read.info.control_type, 0);
        EXPECT_EQ(log.lines_containing("falling back to clipboard only").size(), 1u);
        EXPECT_TRUE(desk.ui_automation().com_balanced());
    }
}

// Terminals outside the accessibility tree (xterm) and in it (a console with a text pattern).
TEST(GetSelectedTextWithInfo, NeverInterruptsATerminalAndSendsWordsForXtermToTheResultWindow)
{
    struct Case {
        std::string_view name;
        sim::AppBlueprint app;
        bool in_accessibility_tree;
        Editability expected;
    };
    auto const xterm = sim::terminal_app("XTerm", sim::PasteChord::None);
    auto const gnome_terminal = sim::terminal_app("Gnome-terminal", sim::PasteChord::CtrlShiftV);
    Case const cases[] = {
        {"Windows console", sim::console_app(), true, Editability::Confirmed},
        {"xterm", xterm, false, Editability::NonEditable},
        {"xterm in the tree", xterm, true, Editability::NonEditable},
        {"gnome-terminal", gnome_terminal, false, Editability::Assumed},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Desktop desk;
        log::test::LogCapture log{desk.clock()};
        auto& terminal = desk.launch_focused(c.app);
        desk.clipboard().set_window_selection(terminal.window(), "ls -l");
        if (!c.in_accessibility_tree)
            desk.ui_automation().fail_next(sim::UiaCall::FocusedElement, os::hr::e_fail);
        auto const read = read_selection(desk, log);
        EXPECT_EQ(read.info.editability, c.expected);
        EXPECT_EQ(read.info.selected_text, "ls -l") << "the window's own selection";
        EXPECT_EQ(terminal.interrupts(), 0);
        EXPECT_TRUE(desk.input().injections().empty());
    }
}

TEST(GetSelectedText, AnswersTheTextOrNothing)
{
    sim::Desktop desk;
    log::test::LogCapture log{desk.clock()};
    desk.launch_focused(
        app_with({.control_type = os::uia::edit_control_type_id, .value_pattern = present, .text_pattern = present}));
    EXPECT_EQ(get_selected_text(desk.services(), desk.clock()), "pick");
    EXPECT_TRUE(log.logged("[Selection] Got 4 characters"));
    desk.focus_nothing();
    desk.ui_automation().fail_next(sim::UiaCall::FocusedElement, os::hr::e_fail);
    EXPECT_EQ(run_on_clock(desk.clock(), [&] { return get_selected_text(desk.services(), desk.clock()); }), "");
    EXPECT_TRUE(log.logged("[Selection] No text selected"));
}

}  // namespace
}  // namespace tovi::focus::test
