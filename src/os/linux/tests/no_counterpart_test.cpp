#include "log/testing/log_capture.h"
#include "os/linux/services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace tovi::os::lnx {
namespace {

using namespace std::chrono_literals;

// These tests are about a session without a display; the X services read DISPLAY when first used.
class LinuxNoCounterpart : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto const* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"})
            ::unsetenv(name);
    }
};

TEST_F(LinuxNoCounterpart, TheHookInstallsRunsUntilQuitAndSaysItSeesNothing)
{
    tovi::log::test::LogCapture log;
    InjectedKeys injected;
    KeyboardHook hook(injected);
    std::promise<ThreadId> started;
    std::thread thread([&] {
        ASSERT_TRUE(hook.install([](KeyEvent const&) { return HookVerdict::Swallow; }));
        started.set_value(hook.current_thread_id());
        hook.run_message_loop();
    });
    auto const id = started.get_future().get();
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(hook.post_quit(id + 1000000));
    ASSERT_TRUE(hook.post_quit(id));
    thread.join();
    EXPECT_EQ(log.lines_containing("the keyboard hook sees no keys").size(), 1u);
}

TEST_F(LinuxNoCounterpart, ServicesAnswerNothingAndSaySoOnce)
{
    tovi::log::test::LogCapture log;
    Services services("com.tovi.app", "Tovi", "Voice input");

    EXPECT_EQ(services.windows().foreground_window(), no_window);
    EXPECT_EQ(services.windows().foreground_window(), no_window);
    EXPECT_EQ(services.windows().current_process_id(), static_cast<ProcessId>(::getpid()));
    EXPECT_EQ(services.windows().process_image_path(services.windows().current_process_id()),
              std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(services.windows().set_window_procedure(no_window, nullptr), nullptr);

    KeyInput const tap[] = {{.vk = 'A'}, {.vk = 'A', .flags = keyeventf::key_up}};
    EXPECT_EQ(services.input().send_input(tap).inserted, 0u);
    EXPECT_EQ(services.input().async_key_state('A'), 0);

    auto& automation = services.ui_automation();
    EXPECT_EQ(automation.create_automation().error().code, hr::co_e_not_initialized);
    EXPECT_EQ(automation.co_initialize(Apartment::SingleThreaded), hr::s_ok);
    EXPECT_EQ(automation.co_initialize(Apartment::MultiThreaded), hr::rpc_e_changed_mode);
    auto element = (*automation.create_automation())->focused_element();
    ASSERT_FALSE(element);
    EXPECT_EQ(element.error().code, hr::uia_e_element_not_available);
    automation.co_uninitialize();

    EXPECT_TRUE(services.display().monitors().empty());
    EXPECT_FALSE(services.display().cursor_position());

    for (auto fragment : {"no foreground window is reported", "synthetic keyboard input is not injected",
                          "No accessibility bus", "Monitors and the cursor"}) {
        SCOPED_TRACE(fragment);
        EXPECT_EQ(log.lines_containing(fragment).size(), 1u);
    }
}

}  // namespace
}  // namespace tovi::os::lnx
