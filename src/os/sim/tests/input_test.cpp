#include "os/sim/desktop.h"
#include "os/sim/tests/hook_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace tovi::sim {
namespace {

using test::HookThread;

// The messages the hook saw, in order.
class Recorder {
public:
    os::HookProcedure procedure()
    {
        return [this](os::KeyEvent const& event) {
            std::lock_guard lock(m_mutex);
            m_events.push_back(event);
            return os::HookVerdict::Pass;
        };
    }
    std::vector<os::KeyEvent> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<std::uint32_t> messages()
    {
        std::vector<std::uint32_t> out;
        for (auto const& event : events())
            out.push_back(event.message);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<os::KeyEvent> m_events;
};

TEST(SimInput, AltMakesSystemKeyMessagesUnlessCtrlIsDown)
{
    using Step = std::pair<std::uint32_t, bool>;  // key, down
    constexpr auto down = os::wm::key_down, up = os::wm::key_up, sys_down = os::wm::sys_key_down,
                   sys_up = os::wm::sys_key_up;
    struct Case {
        std::string_view name;
        std::vector<Step> steps;
        std::vector<std::uint32_t> messages;
    };
    Case const cases[] = {
        {"plain key", {{'A', true}, {'A', false}}, {down, up}},
        {"Alt tap", {{os::vk::left_menu, true}, {os::vk::left_menu, false}}, {sys_down, sys_up}},
        {"Alt+A",
         {{os::vk::right_menu, true}, {'A', true}, {'A', false}, {os::vk::right_menu, false}},
         {sys_down, sys_down, sys_up, sys_up}},
        {"Ctrl+Alt+A",
         {{os::vk::left_control, true},
          {os::vk::left_menu, true},
          {'A', true},
          {'A', false},
          {os::vk::left_menu, false},
          {os::vk::left_control, false}},
         {down, down, down, up, up, up}},
        {"F10", {{os::vk::f10, true}, {os::vk::f10, false}}, {sys_down, sys_up}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        desk.launch_focused(deaf_app());
        Recorder recorder;
        HookThread hook(desk.keyboard_hook(), recorder.procedure());
        for (auto [key, is_down] : c.steps)
            is_down ? desk.input().key_down(key) : desk.input().key_up(key);
        EXPECT_EQ(recorder.messages(), c.messages);
    }
}

TEST(SimInput, HeldKeysRepeatTheirKeyDown)
{
    Desktop desk;
    auto& app = desk.launch_focused(edit_box());
    Recorder recorder;
    HookThread hook(desk.keyboard_hook(), recorder.procedure());
    desk.input().key_down('A', 3);
    desk.input().key_up('A');
    EXPECT_EQ(recorder.messages(),
              (std::vector<std::uint32_t>{os::wm::key_down, os::wm::key_down, os::wm::key_down, os::wm::key_up}));
    EXPECT_EQ(app.text(), "aaa");
}

TEST(SimInput, InjectionCanFailStopHalfwayOrBeBlocked)
{
    os::KeyInput const ctrl_v[] = {{.vk = os::vk::control},
                                   {.vk = os::vk::key_v},
                                   {.vk = os::vk::key_v, .flags = os::keyeventf::key_up},
                                   {.vk = os::vk::control, .flags = os::keyeventf::key_up}};
    struct Case {
        std::string_view name;
        bool elevated;
        std::function<void(Input&)> fault;
        std::uint32_t inserted;
        std::uint32_t last_error;
        std::string text;
        bool ctrl_left_down;
    };
    Case const cases[] = {
        {"all inserted", false, {}, 4, os::win32_error::success, "hello", false},
        {"refused", false, [](Input& input) { input.fail_next(os::win32_error::access_denied); }, 0,
         os::win32_error::access_denied, "", false},
        {"half inserted", false, [](Input& input) { input.insert_only_next(2); }, 2, os::win32_error::access_denied,
         "hello", true},
        {"target has higher rights", true, {}, 0, os::win32_error::access_denied, "", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        auto blueprint = edit_box();
        blueprint.elevated = c.elevated;
        auto& app = desk.launch_focused(blueprint);
        desk.clipboard().set({.text = "hello"});
        if (c.fault)
            c.fault(desk.input());
        auto const result = desk.input().send_input(ctrl_v);
        EXPECT_EQ(result.inserted, c.inserted);
        EXPECT_EQ(result.last_error, c.last_error);
        EXPECT_EQ(app.text(), c.text);
        EXPECT_EQ(desk.input().async_key_state(os::vk::control) < 0, c.ctrl_left_down);
        auto const log = desk.input().injections();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].events.size(), 4u);
        EXPECT_EQ(log[0].inserted, c.inserted);
        EXPECT_EQ(log[0].blocked, c.elevated);
    }
}

TEST(SimInput, LegacyKeyEventsAreInjectedWithTheirExtraInfo)
{
    Desktop desk;
    auto& app = desk.launch_focused(edit_box());
    Recorder recorder;
    HookThread hook(desk.keyboard_hook(), recorder.procedure());
    desk.input().keybd_event('Q', 0, 0, 0x77);
    desk.input().keybd_event('Q', 0, os::keyeventf::key_up, 0x77);
    auto const events = recorder.events();
    ASSERT_EQ(events.size(), 2u);
    for (auto const& event : events) {
        EXPECT_TRUE(event.flags & os::llkhf::injected);
        EXPECT_EQ(event.extra_info, 0x77u);
    }
    EXPECT_TRUE(events[1].flags & os::llkhf::up);
    EXPECT_EQ(app.text(), "q");
    ASSERT_EQ(app.received().size(), 2u);
    EXPECT_TRUE(app.received()[0].injected);
}

TEST(SimInput, OtherProgramsInjectedKeysCarryTheirFlags)
{
    Desktop desk;
    desk.launch_focused(edit_box());
    Recorder recorder;
    HookThread hook(desk.keyboard_hook(), recorder.procedure());
    os::KeyInput const key[] = {{.vk = os::vk::right_menu}};
    desk.input().inject_from_other_program(key, false);
    desk.input().inject_from_other_program(key, true);
    auto const events = recorder.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].flags & (os::llkhf::injected | os::llkhf::lower_il_injected), os::llkhf::injected);
    EXPECT_EQ(events[1].flags & (os::llkhf::injected | os::llkhf::lower_il_injected),
              os::llkhf::injected | os::llkhf::lower_il_injected);
    EXPECT_TRUE(desk.input().injections().empty()) << "the injection log holds only the program's own";
}

TEST(SimInput, GenericModifiersAreDownWhenEitherSideIs)
{
    Desktop desk;
    desk.launch_focused(deaf_app());
    desk.input().key_down(os::vk::right_control);
    EXPECT_LT(desk.input().async_key_state(os::vk::control), 0);
    EXPECT_LT(desk.input().async_key_state(os::vk::right_control), 0);
    EXPECT_EQ(desk.input().async_key_state(os::vk::left_control), 0);
    desk.input().key_up(os::vk::right_control);
    EXPECT_EQ(desk.input().async_key_state(os::vk::control), 0);
}

}  // namespace
}  // namespace tovi::sim
