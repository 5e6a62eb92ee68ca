#include "os/linux/tests/x_fixture.h"

#include "os/linux/window_system.h"

#include <filesystem>

namespace os::lnx::x_testing {
namespace {

TEST_F(XServiceTest, TheForegroundIsTheActiveWindowElseTheFocusWithItsProcess)
{
    WindowSystem windows;
    auto const focused = WindowHandle{m_application.window()};
    EXPECT_EQ(windows.foreground_window(), focused);
    auto const owner = windows.window_thread_process_id(focused);
    EXPECT_EQ(owner.process, static_cast<ProcessId>(::getpid()));
    EXPECT_EQ(windows.process_image_path(owner.process), std::filesystem::read_symlink("/proc/self/exe").string());

    // A child of the window inherits its process; a window without one has none.
    auto* const x = m_application.display();
    ::Window const child = XCreateSimpleWindow(x, m_application.window(), 0, 0, 10, 10, 0, 0, 0);
    ::Window const stranger = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XSync(x, False);
    EXPECT_EQ(windows.window_thread_process_id(WindowHandle{child}).process, owner.process);
    EXPECT_EQ(windows.window_thread_process_id(WindowHandle{stranger}).process, 0u);

    // A window manager names the active window on the root.
    auto const active_atom = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(x, DefaultRootWindow(x), active_atom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(&stranger), 1);
    XSync(x, False);
    EXPECT_EQ(windows.foreground_window(), WindowHandle{stranger});
    XDeleteProperty(x, DefaultRootWindow(x), active_atom);
    XSync(x, False);
}

}  // namespace
}  // namespace os::lnx::x_testing
