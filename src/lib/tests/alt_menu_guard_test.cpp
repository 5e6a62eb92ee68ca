#include "lib/alt_menu_guard.h"
#include "lib/interface_commands.h"
#include "lib/main_window.h"
#include "lib/testing/shell_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <thread>

namespace tovi {
namespace {

using test::ShellFixture;

// The guard's poll thread runs on real time here; wait for its lines with a watchdog.
bool wait_for_lines(ShellFixture& shell, std::string_view line, std::size_t count,
                    std::chrono::seconds limit = std::chrono::seconds(10))
{
    auto const until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (shell.log.lines_containing(line).size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// What reached the window's own procedure, under the guard.
std::vector<std::uintptr_t> commands_seen;

std::intptr_t recording_procedure(os::WindowHandle, std::uint32_t message, std::uintptr_t wparam, std::intptr_t)
{
    if (message == os::wm::sys_command)
        commands_seen.push_back(wparam);
    return 7;
}

TEST(AltMenuGuard, SwallowsKeyMenuAndPassesEverythingElse)
{
    log::test::LogCapture log;
    reset_alt_menu_guard();
    sim::Desktop desktop;
    auto& windows = desktop.windows();
    auto const main = desktop.own_window("main");
    windows.set_window_procedure(main, recording_procedure);
    commands_seen.clear();

    install_keymenu_blocker(windows, main);
    install_keymenu_blocker(windows, main);  // guarded already: nothing happens
    EXPECT_EQ(log.lines_containing("[WndProc] Installed SC_KEYMENU blocker").size(), 1u);

    EXPECT_EQ(windows.send_message(main, os::wm::sys_command, os::sc::key_menu | 0x2, 0), 0);
    EXPECT_TRUE(log.logged("[WndProc] Blocked SC_KEYMENU (wparam=0xF102, lparam=0x0)"));
    EXPECT_EQ(windows.send_message(main, os::wm::sys_command, os::sc::minimize, 0), 7);
    EXPECT_EQ(windows.send_message(main, os::wm::sys_command, os::sc::close, 0), 7);
    EXPECT_EQ(commands_seen, (std::vector<std::uintptr_t>{os::sc::minimize, os::sc::close}));
    reset_alt_menu_guard();
}

TEST(AltMenuGuard, StartUpGuardsMainResultAndToastOnce)
{
    ShellFixture shell;
    // The windows are guarded one after another as each comes up: wait for all three.
    ASSERT_TRUE(wait_for_lines(shell, "[WndProc] Installed SC_KEYMENU blocker", 3));
    for (auto label : {"main", "result", "toast"})
        EXPECT_EQ(
            shell.log.lines_containing(fmt::format("HWND=0x{:X} ", os::raw(shell.desktop.own_window(label)))).size(),
            1u)
            << label;
    bring_main_window_to_front(shell.app());
    EXPECT_EQ(shell.log.lines_containing("[WndProc] Installed SC_KEYMENU blocker").size(), 3u);
}

TEST(AltMenuGuard, AltTapInAGuardedWindowOpensNoMenu)
{
    ShellFixture shell;
    ASSERT_TRUE(wait_for_lines(shell, "[WndProc] Installed SC_KEYMENU blocker", 1));
    shell.desktop.focus_own_window("main");
    shell.desktop.input().key_down(os::vk::left_menu);
    shell.desktop.input().key_up(os::vk::left_menu);
    EXPECT_EQ(shell.desktop.windows().menu_mode_entries("main"), 0);
    EXPECT_TRUE(shell.log.logged("[WndProc] Blocked SC_KEYMENU"));
}

TEST(AltMenuGuard, PollGivesUpAfterTenSecondsWhenMainStaysHidden)
{
    ShellFixture shell(test::ShellOptions{.start = false});  // no start-up poll of its own
    ManualClock clock;
    StopSignal stop;
    std::jthread poll([&] { keymenu_blocker_poll_thread(shell.app(), clock, stop); });
    // Nine and a half seconds pass: still waiting.
    for (int tick = 0; tick < 38; ++tick) {
        ASSERT_TRUE(clock.await_waiters(1));
        clock.advance(std::chrono::milliseconds(250));
    }
    EXPECT_FALSE(shell.log.logged("[WndProc] Timeout"));
    // Then time runs on until the poll gives up (a watchdog ends a hang).
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!shell.log.logged("[WndProc] Timeout") && std::chrono::steady_clock::now() < give_up) {
        clock.advance(std::chrono::milliseconds(250));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.request_stop();
    poll.join();
    EXPECT_TRUE(shell.log.logged(
        "[WndProc] Timeout: main window never became visible, SC_KEYMENU blocker not installed via poll"));
}

}  // namespace
}  // namespace tovi
