#include "os/linux/tests/x_fixture.h"

#include "os/linux/window_system.h"

#include <filesystem>

namespace tovi::os::lnx::x_testing {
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

TEST_F(XServiceTest, ClassAndTextComeFromTheWindowsProperties)
{
    WindowSystem windows;
    auto* const x = m_application.display();
    ::Window const top = m_application.window();
    ::Window const child = XCreateSimpleWindow(x, top, 0, 0, 10, 10, 0, 0, 0);
    XClassHint hint{const_cast<char*>("xterm"), const_cast<char*>("XTerm")};
    XSetClassHint(x, top, &hint);
    XStoreName(x, top, "caf\xe9");  // WM_NAME is Latin-1
    XSync(x, False);

    struct Case {
        std::string_view name;
        ::Window window;
        std::size_t capacity;
        std::string class_name, text;
    };
    auto const check = [&](Case const& c) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(windows.class_name(WindowHandle{c.window}, c.capacity), c.class_name);
        EXPECT_EQ(windows.window_text(WindowHandle{c.window}, c.capacity), c.text);
    };
    check({"the top-level window, WM_NAME only", top, 256, "XTerm", "caf\u00e9"});
    check({"a window inside it: the top-level window's", child, 256, "XTerm", "caf\u00e9"});
    check({"a buffer of 4 units keeps 3", top, 4, "XTe", "caf"});
    check({"no window", None, 256, "", ""});

    // _NET_WM_NAME, in UTF-8, wins over WM_NAME; characters beyond the BMP take two units.
    std::string const title = "\U0001F600 ok";
    XChangeProperty(x, top, XInternAtom(x, "_NET_WM_NAME", False), XInternAtom(x, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<unsigned char const*>(title.data()),
                    static_cast<int>(title.size()));
    XSync(x, False);
    check({"_NET_WM_NAME", top, 256, "XTerm", title});
    check({"a surrogate pair is not cut", top, 2, "X", ""});
    XDestroyWindow(x, child);
    XSync(x, False);
}

}  // namespace
}  // namespace tovi::os::lnx::x_testing
