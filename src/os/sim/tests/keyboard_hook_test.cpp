#include "os/sim/desktop.h"
#include "os/sim/tests/hook_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>

namespace tovi::sim {
namespace {

using namespace std::chrono_literals;
using test::HookThread;

// Opens a gate when the test ends, so a hook procedure that waits on it never blocks the join.
struct Gate {
    std::latch latch{1};
    std::atomic<bool> opened{false};
    void open()
    {
        if (!opened.exchange(true))
            latch.count_down();
    }
};
struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.open(); }
};

TEST(SimKeyboardHook, SwallowedKeysReachNoApplicationAndLeaveTheKeyStateAlone)
{
    struct Case {
        std::string_view name;
        os::HookVerdict verdict;
        bool reaches_app;
    };
    Case const cases[] = {{"passed", os::HookVerdict::Pass, true}, {"swallowed", os::HookVerdict::Swallow, false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        auto& app = desk.launch_focused(edit_box());
        HookThread hook(desk.keyboard_hook(), [&](os::KeyEvent const& event) {
            return event.vk_code == os::vk::right_menu ? c.verdict : os::HookVerdict::Pass;
        });
        desk.input().key_down(os::vk::right_menu);
        EXPECT_EQ(desk.input().async_key_state(os::vk::right_menu) < 0, c.reaches_app);
        desk.input().key_up(os::vk::right_menu);
        EXPECT_EQ(app.received().size(), c.reaches_app ? 2u : 0u);
        EXPECT_EQ(desk.input().async_key_state(os::vk::right_menu), 0);
    }
}

TEST(SimKeyboardHook, CallsRunOnlyOnTheInstallingThreadOneAtATime)
{
    Desktop desk;
    desk.launch_focused(edit_box());
    std::atomic<os::ThreadId> seen_thread{0};
    std::atomic<int> depth{0};
    std::atomic<int> deepest{0};
    HookThread hook(desk.keyboard_hook(), [&](os::KeyEvent const&) {
        seen_thread = desk.keyboard_hook().current_thread_id();
        int const now = ++depth;
        deepest = std::max(deepest.load(), now);
        --depth;
        return os::HookVerdict::Pass;
    });
    std::thread other([&] { desk.input().tap(os::vk::key_c); });
    desk.input().tap(os::vk::key_a);
    other.join();
    EXPECT_EQ(seen_thread.load(), hook.id());
    EXPECT_EQ(deepest.load(), 1);
    EXPECT_EQ(desk.keyboard_hook().calls().size(), 4u);
}

TEST(SimKeyboardHook, InputInjectedByTheHookReachesItAfterItReturns)
{
    Desktop desk;
    auto& app = desk.launch_focused(edit_box());
    std::atomic<int> depth{0};
    std::atomic<bool> reentered{false};
    HookThread hook(desk.keyboard_hook(), [&](os::KeyEvent const& event) {
        if (++depth > 1)
            reentered = true;
        if (event.vk_code == os::vk::key_a && os::is_key_down(event.message)) {
            os::KeyInput const tap[] = {{.vk = 'B', .extra_info = 0x5A},
                                        {.vk = 'B', .flags = os::keyeventf::key_up, .extra_info = 0x5A}};
            desk.input().send_input(tap);
        }
        --depth;
        return os::HookVerdict::Pass;
    });
    desk.input().tap(os::vk::key_a);

    EXPECT_FALSE(reentered);
    auto const calls = desk.keyboard_hook().calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].event.vk_code, os::vk::key_a);
    for (int i : {1, 2}) {
        EXPECT_EQ(calls[i].event.vk_code, 'B');
        EXPECT_EQ(calls[i].event.extra_info, 0x5Au);
        EXPECT_TRUE(calls[i].event.flags & os::llkhf::injected);
    }
    EXPECT_EQ(calls[3].event.vk_code, os::vk::key_a);
    EXPECT_EQ(app.text(), "ab");
}

TEST(SimKeyboardHook, AHookThatKeepsTheSystemWaitingIsPassedAndMayBeRemoved)
{
    struct Case {
        std::string_view name;
        KeyboardHook::OnTimeout on_timeout;
        bool still_installed;
    };
    Case const cases[] = {{"kept", KeyboardHook::OnTimeout::KeepHook, true},
                          {"removed silently", KeyboardHook::OnTimeout::RemoveHook, false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        auto& app = desk.launch_focused(edit_box());
        desk.keyboard_hook().set_timeout(300ms, c.on_timeout);
        Gate gate;
        HookThread hook(desk.keyboard_hook(), [&](os::KeyEvent const&) {
            gate.latch.wait();
            return os::HookVerdict::Swallow;
        });
        OpenOnExit open_on_exit{gate};

        auto pressed = std::async(std::launch::async, [&] { desk.input().key_down(os::vk::key_a); });
        ASSERT_TRUE(desk.clock().await_waiters(1));
        desk.clock().advance(300ms);
        ASSERT_EQ(pressed.wait_for(5s), std::future_status::ready);
        gate.open();

        ASSERT_EQ(app.received().size(), 1u);  // the event passed although the hook would swallow it
        auto const calls = desk.keyboard_hook().calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0].timed_out);
        EXPECT_GE(calls[0].latency, 300ms);
        EXPECT_EQ(desk.keyboard_hook().installed(), c.still_installed);
    }
}

TEST(SimKeyboardHook, MessageLoopEndsOnQuitAndInstallCanFail)
{
    Desktop desk;
    auto& hook = desk.keyboard_hook();
    EXPECT_FALSE(hook.post_quit(4242)) << "a thread without a message queue";

    std::promise<os::ThreadId> id;
    std::thread thread([&] {
        ASSERT_TRUE(hook.install([](os::KeyEvent const&) { return os::HookVerdict::Pass; }));
        id.set_value(hook.current_thread_id());
        hook.run_message_loop();
    });
    auto const hook_thread = id.get_future().get();
    ASSERT_TRUE(hook.post_quit(hook_thread));  // may arrive before the loop starts: it still ends it
    thread.join();

    hook.fail_next_install(tovi::Error("Access is denied. (os error 5)"));
    auto failed = hook.install([](os::KeyEvent const&) { return os::HookVerdict::Pass; });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "Access is denied. (os error 5)");
}

}  // namespace
}  // namespace tovi::sim
