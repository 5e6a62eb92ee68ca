// What every os::WindowSystem answers about a window, on the backend this executable was built for.

#include "os/contract/desktop_contract.h"

namespace tovi::os::contract {
namespace {

constexpr std::string_view title = "Contract window ✓";

class WindowSystemContract : public Contract {
protected:
    // A window of the test's own, once it has the foreground.
    std::unique_ptr<TestWindow> foreground_window(std::string const& title)
    {
        auto window = desktop->open_window(title);
        // A window manager may take a while to hand the focus over.
        eventually([&] { return windows.foreground_window() == window->handle; });
        return window;
    }

    std::shared_ptr<TestDesktop> desktop = make_test_desktop(scratch());
    WindowSystem& windows = desktop->windows();
};

TEST_F(WindowSystemContract, TheForegroundWindowNamesItsClassTitleAndProcess)
{
    auto window = foreground_window(std::string(title));
    ASSERT_EQ(windows.foreground_window(), window->handle);
    EXPECT_EQ(windows.class_name(window->handle, 256), window->class_name);
    EXPECT_EQ(windows.window_text(window->handle, 256), title);
    auto const owner = windows.window_thread_process_id(window->handle);
    EXPECT_NE(owner.thread, 0u);
    EXPECT_EQ(owner.process, window->process);
    auto const image = windows.process_image_path(owner.process);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->empty());
    auto const gui = windows.gui_thread_info(owner.thread);
    ASSERT_TRUE(gui);
    EXPECT_EQ(gui->active, window->handle);
}

TEST_F(WindowSystemContract, TextsAreCutToTheirBuffer)
{
    auto window = foreground_window("ab😀cd");
    struct Case {
        std::size_t capacity;  // UTF-16 units with the terminating null
        std::string_view text;
    };
    // At 4 units the pair is cut in half, and its first half alone is no character.
    Case const cases[] = {{256, "ab😀cd"}, {5, "ab😀"}, {4, "ab\uFFFD"}, {1, ""}, {0, ""}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.capacity);
        EXPECT_EQ(windows.window_text(window->handle, c.capacity), c.text);
    }
    EXPECT_EQ(windows.class_name(window->handle, 3), window->class_name.substr(0, 2));
}

TEST_F(WindowSystemContract, AClosedWindowAnswersNothing)
{
    TOVI_CONTRACT_NEEDS("a window that closes");
    auto window = foreground_window("closed soon");
    auto const gone = window->handle;
    window.reset();
    auto const owner = windows.window_thread_process_id(gone);
    EXPECT_EQ(owner.thread, 0u);
    EXPECT_EQ(owner.process, 0u);
    EXPECT_EQ(windows.class_name(gone, 256), "");
    EXPECT_EQ(windows.window_text(gone, 256), "");
    EXPECT_FALSE(windows.client_rect(gone));
    EXPECT_FALSE(windows.post_message(gone, wm::paste, 0, 0));
    EXPECT_FALSE(windows.process_image_path(0));
}

}  // namespace
}  // namespace tovi::os::contract
