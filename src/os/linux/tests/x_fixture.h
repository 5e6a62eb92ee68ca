#pragma once
// Tests against a real X server (the test's Xvfb): a second X client plays the focused application
// and reads back what reaches it; the input under test injects through XTest.

#include <gtest/gtest.h>

#include "os/linux/input.h"
#include "os/linux/x_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <vector>

namespace tovi::os::lnx::x_testing {

using namespace std::chrono_literals;

// A top-level window with the input focus that records the keysyms of the keys reaching it.
class FocusedApplication {
public:
    FocusedApplication() : m_x(open_x_connection())
    {
        if (!m_x)
            return;
        auto* const x = m_x.get();
        m_window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 100, 0, 0, 0);
        XSelectInput(x, m_window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        unsigned long const pid = static_cast<unsigned long>(::getpid());
        XChangeProperty(x, m_window, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char const*>(&pid), 1);
        XMapWindow(x, m_window);
        XEvent event;
        do
            XNextEvent(x, &event);
        while (event.type != MapNotify);
        XSetInputFocus(x, m_window, RevertToParent, CurrentTime);
        XSync(x, False);
    }

    bool connected() const { return m_x != nullptr; }
    ::Window window() const { return m_window; }
    ::Display* display() const { return m_x.get(); }

    struct Key {
        KeySym keysym;
        bool down;
        friend bool operator==(Key const&, Key const&) = default;
    };

    // The keys that reached the window until `count` did, or the patience ran out.
    std::vector<Key> keys(std::size_t count, std::chrono::milliseconds patience = 1s)
    {
        std::vector<Key> keys;
        auto const deadline = std::chrono::steady_clock::now() + patience;
        auto* const x = m_x.get();
        while (keys.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (XPending(x) == 0) {
                pollfd wait{.fd = ConnectionNumber(x), .events = POLLIN};
                ::poll(&wait, 1, 20);
                continue;
            }
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == MappingNotify)
                XRefreshKeyboardMapping(&event.xmapping);
            else if (event.type == KeyPress || event.type == KeyRelease)
                keys.push_back({XLookupKeysym(&event.xkey, 0), event.type == KeyPress});
        }
        return keys;
    }

private:
    XConnection m_x;
    ::Window m_window = None;
};

class XServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_application.connected())
            GTEST_SKIP() << "SKIPPED: no X display";
    }

    static std::vector<KeyInput> tap(std::uint32_t vk, std::uintptr_t extra_info = 0)
    {
        return {{.vk = static_cast<std::uint16_t>(vk), .extra_info = extra_info},
                {.vk = static_cast<std::uint16_t>(vk), .flags = keyeventf::key_up, .extra_info = extra_info}};
    }

    static std::vector<KeyInput> typed(std::u16string_view text)
    {
        std::vector<KeyInput> events;
        for (auto const unit : text) {
            events.push_back({.scan = unit, .flags = keyeventf::unicode});
            events.push_back({.scan = unit, .flags = keyeventf::unicode | keyeventf::key_up});
        }
        return events;
    }

    FocusedApplication m_application;
    InjectedKeys m_injected;
    Input m_input{m_injected};
};

using Key = FocusedApplication::Key;

}  // namespace tovi::os::lnx::x_testing
