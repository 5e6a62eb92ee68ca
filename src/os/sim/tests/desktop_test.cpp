#include "os/sim/desktop.h"
#include "os/sim/tests/hook_thread.h"

#include <gtest/gtest.h>

namespace tovi::sim {
namespace {

using test::HookThread;

// The three things later modules rely on, end to end: a key through the hook (swallowed and
// passed), an injected Ctrl+V pasting the clipboard into an application, and its selection read
// through UI Automation.
TEST(SimDesktop, KeysThroughTheHookPasteIntoAnApplicationAndItsSelectionReadsBack)
{
    Desktop desk;
    auto& app = desk.launch_focused(edit_box("Dear team, thanks", 5, 9));
    os::Services& services = desk.services();

    HookThread hook(desk.keyboard_hook(), [](os::KeyEvent const& event) {
        bool const trigger = event.vk_code == os::vk::right_menu && !(event.flags & os::llkhf::injected);
        return trigger ? os::HookVerdict::Swallow : os::HookVerdict::Pass;
    });
    desk.input().tap(os::vk::right_menu);
    desk.input().tap(os::vk::key_a);
    ASSERT_EQ(app.received().size(), 2u) << "only the passed key reached the application";
    EXPECT_EQ(app.received()[0].code, os::vk::key_a);
    EXPECT_EQ(app.text(), "Dear a, thanks");

    app.select(5, 6);
    ASSERT_TRUE(services.clipboard().write_text("everyone"));
    std::uintptr_t const marker = 0x70564F54;
    os::KeyInput const ctrl_v[] = {{.vk = os::vk::control, .extra_info = marker},
                                   {.vk = os::vk::key_v, .extra_info = marker},
                                   {.vk = os::vk::key_v, .flags = os::keyeventf::key_up, .extra_info = marker},
                                   {.vk = os::vk::control, .flags = os::keyeventf::key_up, .extra_info = marker}};
    EXPECT_EQ(services.input().send_input(ctrl_v).inserted, 4u);
    EXPECT_EQ(app.text(), "Dear everyone, thanks");
    EXPECT_EQ(app.pasted(), std::vector<std::string>{"everyone"});
    auto const calls = desk.keyboard_hook().calls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[4].event.extra_info, marker);
    EXPECT_TRUE(calls[4].event.flags & os::llkhf::injected);

    app.select(5, 13);
    auto& automation = services.ui_automation();
    ASSERT_EQ(automation.co_initialize(os::Apartment::SingleThreaded), os::hr::s_ok);
    {
        auto element = (*automation.create_automation())->focused_element();
        ASSERT_TRUE(element);
        EXPECT_EQ((*element)->control_type(), os::uia::edit_control_type_id);
        auto ranges = (*(*element)->text_pattern())->selection();
        ASSERT_TRUE(ranges);
        ASSERT_EQ(ranges->size(), 1u);
        EXPECT_EQ(ranges->front()->text(-1), "everyone");
    }
    automation.co_uninitialize();
    EXPECT_TRUE(desk.ui_automation().com_balanced());
}

TEST(SimDesktop, MonitorsAndTheCursor)
{
    Desktop desk;
    auto& display = desk.display();
    ASSERT_EQ(display.monitors().size(), 1u);
    EXPECT_TRUE(display.monitors()[0].primary);
    display.set_monitors({os::Monitor{.position = {0, 0}, .width = 1920, .height = 1080, .primary = true},
                          os::Monitor{.position = {1920, 0}, .width = 2560, .height = 1440, .scale_factor = 1.5}});
    display.move_cursor({2000, 100});
    EXPECT_EQ(display.cursor_position(), (os::Point{2000, 100}));
    EXPECT_EQ(display.monitors()[1].scale_factor, 1.5);
    display.fail_cursor_position(true);
    EXPECT_FALSE(display.cursor_position());

    desk.launch_focused(edit_box());
    auto info = display.cursor_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->cursor, display.system_cursor(os::idc::ibeam));
    EXPECT_EQ(info->flags, os::cursor_showing);
    desk.launch_focused(deaf_app());
    EXPECT_NE(display.cursor_info()->cursor, display.system_cursor(os::idc::ibeam));
    display.hide_cursor(true);
    EXPECT_EQ(display.cursor_info()->flags, 0u);
    display.fail_cursor_info(true);
    EXPECT_FALSE(display.cursor_info());
}

}  // namespace
}  // namespace tovi::sim
