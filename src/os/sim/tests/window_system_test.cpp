#include "os/sim/desktop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tovi::sim {
namespace {

TEST(SimWindowSystem, TheForegroundWindowNamesItsClassTitleAndProcess)
{
    Desktop desk;
    auto blueprint = edit_box();
    blueprint.image_path = R"(C:\Program Files\Chat\WeChat.exe)";
    blueprint.window_class = "WeChatMainWndForPC";
    blueprint.title = "微信 - a long conversation title";
    auto& app = desk.launch_focused(blueprint);
    auto& windows = desk.windows();

    auto const foreground = windows.foreground_window();
    ASSERT_EQ(foreground, app.window());
    auto const owner = windows.window_thread_process_id(foreground);
    EXPECT_EQ(owner.process, app.process());
    EXPECT_EQ(owner.thread, app.thread());
    EXPECT_EQ(windows.process_image_path(owner.process), blueprint.image_path);
    EXPECT_EQ(windows.class_name(foreground, 256), "WeChatMainWndForPC");
    EXPECT_EQ(windows.window_text(foreground, 512), blueprint.title);
    EXPECT_EQ(windows.window_text(foreground, 5), "微信 -") << "four UTF-16 units and the terminating null";
    EXPECT_EQ(windows.client_rect(foreground), blueprint.client);

    app.update([](AppBlueprint& changed) { changed.image_unreadable = true; });
    EXPECT_FALSE(windows.process_image_path(owner.process));

    desk.focus_own_window("toast");
    EXPECT_EQ(windows.window_thread_process_id(windows.foreground_window()).process, windows.current_process_id());
    desk.focus_nothing();
    EXPECT_EQ(windows.foreground_window(), os::no_window);
    EXPECT_EQ(windows.window_thread_process_id(os::no_window).process, 0u);
    EXPECT_EQ(windows.class_name(os::no_window, 256), "");
}

TEST(SimWindowSystem, TheGuiThreadShowsTheApplicationsCaret)
{
    struct Case {
        std::string_view name;
        AppBlueprint blueprint;
        bool answers;
        bool caret;
    };
    auto failing = edit_box();
    failing.gui_thread_info_fails = true;
    Case const cases[] = {{"edit box", edit_box(), true, true},
                          {"no caret", deaf_app(), true, false},
                          {"call fails", failing, false, false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        auto& app = desk.launch_focused(c.blueprint);
        auto info = desk.windows().gui_thread_info(app.thread());
        ASSERT_EQ(info.has_value(), c.answers);
        if (info) {
            EXPECT_EQ(info->caret_window == app.window(), c.caret);
        }
    }
}

// A guard as the program installs it: swallows SC_KEYMENU, hands on everything else.
std::atomic<WindowSystem*> guarded_system{nullptr};
std::atomic<os::WindowProcedure> previous_procedure{nullptr};
std::atomic<int> swallowed{0};

std::intptr_t guard(os::WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (message == os::wm::sys_command && (wparam & 0xFFF0) == os::sc::key_menu) {
        ++swallowed;
        return 0;
    }
    return guarded_system.load()->call_window_procedure(previous_procedure, window, message, wparam, lparam);
}

TEST(SimWindowSystem, AnAltTapInOurWindowReachesItsProcedureAsTheMenuCommand)
{
    Desktop desk;
    desk.focus_own_window("main");
    desk.input().tap(os::vk::left_menu);
    EXPECT_EQ(desk.windows().menu_mode_entries("main"), 1) << "unguarded, the window enters menu mode";

    guarded_system = &desk.windows();
    auto const main = desk.own_window("main");
    previous_procedure = desk.windows().set_window_procedure(main, guard);
    ASSERT_NE(previous_procedure.load(), nullptr);
    desk.input().tap(os::vk::right_menu);
    EXPECT_EQ(swallowed.load(), 1);
    EXPECT_EQ(desk.windows().menu_mode_entries("main"), 1);
    EXPECT_EQ(desk.windows().received_by("main").size(), 4u);

    desk.windows().send_message(main, os::wm::sys_command, os::sc::minimize, 0);
    EXPECT_EQ(swallowed.load(), 1) << "other system commands reach the previous procedure";
    EXPECT_EQ(desk.windows().set_window_procedure(main, guard), guard) << "a second subclass returns ours";
}

TEST(SimWindowSystem, OnlyOurOwnWindowsCanBeSubclassedOrRestyled)
{
    Desktop desk;
    auto& app = desk.launch(edit_box());
    auto& windows = desk.windows();
    EXPECT_EQ(windows.set_window_procedure(app.window(), guard), nullptr);
    EXPECT_FALSE(windows.window_long(app.window(), os::gwl::ex_style));

    auto const toast = desk.own_window("toast");
    windows.fail_next_subclass();
    EXPECT_EQ(windows.set_window_procedure(toast, guard), nullptr);
    auto const style = windows.window_long(toast, os::gwl::ex_style);
    ASSERT_TRUE(style);
    windows.set_window_long(toast, os::gwl::ex_style, *style | os::ws_ex::no_activate);
    EXPECT_TRUE(*windows.window_long(toast, os::gwl::ex_style) & os::ws_ex::no_activate);
}

}  // namespace
}  // namespace tovi::sim
