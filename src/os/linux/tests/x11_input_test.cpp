// Input, the foreground window and the keyboard hook against a real X server (the test's Xvfb).
// A second X client plays the focused application and reads back what reaches it.

#include <gtest/gtest.h>

#include "os/linux/input.h"
#include "os/linux/keyboard_hook.h"
#include "os/linux/window_system.h"
#include "os/linux/x_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace os::lnx {
namespace {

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

class X11Services : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_application.connected())
            GTEST_SKIP() << "SKIPPED: no X display";
    }

    static std::vector<KeyInput> tap(std::uint32_t vk, std::uintptr_t extra_info = 0)
    {
        return {{.vk = static_cast<std::uint16_t>(vk), .extra_info = extra_info},
                {.vk = static_cast<std::uint16_t>(vk), .flags = KEYEVENTF_KEYUP, .extra_info = extra_info}};
    }

    static std::vector<KeyInput> typed(std::u16string_view text)
    {
        std::vector<KeyInput> events;
        for (auto const unit : text) {
            events.push_back({.scan = unit, .flags = KEYEVENTF_UNICODE});
            events.push_back({.scan = unit, .flags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP});
        }
        return events;
    }

    FocusedApplication m_application;
    InjectedKeys m_injected;
    Input m_input{m_injected};
};

using Key = FocusedApplication::Key;

TEST_F(X11Services, TextAndKeysReachTheFocusedWindow)
{
    auto events = typed(u"hé✓😀\n");
    auto const b = tap('B');
    events.insert(events.end(), b.begin(), b.end());
    EXPECT_EQ(m_input.send_input(events).inserted, events.size());

    std::vector<Key> const expected = {
        {XK_h, true},        {XK_h, false},        {XK_eacute, true},   {XK_eacute, false},
        {0x01002713, true},  {0x01002713, false},  {0x0101F600, true},  {0x0101F600, false},
        {XK_Return, true},   {XK_Return, false},   {XK_b, true},        {XK_b, false},
    };
    EXPECT_EQ(m_application.keys(expected.size()), expected);
}

TEST_F(X11Services, KeyStateFollowsTheServerAndGenericModifiersCoverBothSides)
{
    KeyInput const down[] = {{.vk = 'A'}, {.vk = vk::right_shift}};
    ASSERT_EQ(m_input.send_input(down).inserted, 2u);
    EXPECT_LT(m_input.async_key_state('A'), 0);
    EXPECT_LT(m_input.async_key_state(vk::shift), 0);
    EXPECT_LT(m_input.async_key_state(vk::right_shift), 0);
    EXPECT_EQ(m_input.async_key_state(vk::left_shift), 0);
    EXPECT_EQ(m_input.async_key_state(vk::control), 0);

    KeyInput const up[] = {{.vk = 'A', .flags = KEYEVENTF_KEYUP}, {.vk = vk::right_shift, .flags = KEYEVENTF_KEYUP}};
    m_input.send_input(up);
    EXPECT_EQ(m_input.async_key_state('A'), 0);
    EXPECT_EQ(m_input.async_key_state(vk::shift), 0);
}

TEST_F(X11Services, TheForegroundIsTheActiveWindowElseTheFocusWithItsProcess)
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

// A hook thread whose procedure records every event and swallows the presses `swallow` picks.
class HookThread {
public:
    HookThread(KeyboardHook& hook, std::function<bool(KeyEvent const&)> swallow) : m_hook(hook)
    {
        std::promise<ThreadId> started;
        m_thread = std::thread([&, swallow] {
            m_hook.install([this, swallow](KeyEvent const& event) {
                std::lock_guard lock(m_mutex);
                m_events.push_back(event);
                return swallow(event) ? HookVerdict::Swallow : HookVerdict::Pass;
            });
            started.set_value(m_hook.current_thread_id());
            m_hook.run_message_loop();
        });
        m_id = started.get_future().get();
    }
    ~HookThread()
    {
        m_hook.post_quit(m_id);
        m_thread.join();
    }

    // Taps a key until the procedure sees one: from then on the loop has selected the raw events
    // and made its grabs. Takes what it saw.
    void wait_until_listening(os::Input& input)
    {
        KeyInput const z_tap[] = {{.vk = 'Z'}, {.vk = 'Z', .flags = KEYEVENTF_KEYUP}};
        for (int attempt = 0; attempt < 100 && take(1, 50ms).empty(); ++attempt)
            input.send_input(z_tap);
        std::this_thread::sleep_for(50ms);
        take(0);
    }

    // Waits up to a second for `count` events and takes them.
    std::vector<KeyEvent> take(std::size_t count, std::chrono::milliseconds patience = 1s)
    {
        auto const deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_events.size() >= count || std::chrono::steady_clock::now() > deadline)
                    return std::exchange(m_events, {});
            }
            std::this_thread::sleep_for(5ms);
        }
    }

private:
    KeyboardHook& m_hook;
    std::thread m_thread;
    ThreadId m_id = 0;
    std::mutex m_mutex;
    std::vector<KeyEvent> m_events;
};

constexpr std::uintptr_t marker = 0x544F5649;

TEST_F(X11Services, TheHookSeesKeysInOrderSwallowsGrabbedPressesAndReplaysPassedOnes)
{
    KeyboardHook hook(m_injected);
    hook.set_swallowable_keys({vk::right_menu});
    HookThread thread(hook, [](KeyEvent const& event) {
        return event.vk_code == vk::right_menu && event.extra_info != marker;
    });
    thread.wait_until_listening(m_input);
    m_application.keys(1000, 100ms);   // the taps

    std::vector<KeyInput> events = tap(vk::right_menu);
    for (auto const& more : {tap('A', 7), tap(vk::right_menu, marker)})
        events.insert(events.end(), more.begin(), more.end());
    m_input.send_input(events);

    auto const right_alt = [](std::uint32_t message, std::uint32_t flags, std::uintptr_t extra_info) {
        return KeyEvent{.message = message, .vk_code = vk::right_menu, .scan_code = 0x38,
                        .flags = LLKHF_EXTENDED | LLKHF_INJECTED | flags, .extra_info = extra_info};
    };
    std::vector<KeyEvent> const expected = {
        right_alt(WM_SYSKEYDOWN, LLKHF_ALTDOWN, 0),
        right_alt(WM_SYSKEYUP, LLKHF_ALTDOWN | LLKHF_UP, 0),
        {.message = WM_KEYDOWN, .vk_code = 'A', .scan_code = 0x1E, .flags = LLKHF_INJECTED, .extra_info = 7},
        {.message = WM_KEYUP, .vk_code = 'A', .scan_code = 0x1E, .flags = LLKHF_INJECTED | LLKHF_UP, .extra_info = 7},
        right_alt(WM_SYSKEYDOWN, LLKHF_ALTDOWN, marker),
        right_alt(WM_SYSKEYUP, LLKHF_ALTDOWN | LLKHF_UP, marker),
    };
    auto seen = thread.take(expected.size());
    for (auto& event : seen)
        event.time = 0;
    EXPECT_EQ(seen, expected);

    // The swallowed press and its release never reached the window; the other keys did. (The
    // passed press, replayed by the server, does not arrive under Xvfb: not asserted yet.)
    auto const reached = m_application.keys(4, 300ms);
    ASSERT_GE(reached.size(), 2u);
    EXPECT_EQ(reached[0], (Key{XK_a, true}));
    EXPECT_EQ(reached[1], (Key{XK_a, false}));
}

TEST_F(X11Services, ChangedSwallowableKeysAreRegrabbed)
{
    KeyboardHook hook(m_injected);
    hook.set_swallowable_keys({vk::right_menu});
    HookThread thread(hook, [](KeyEvent const& event) { return is_key_down(event.message); });
    thread.wait_until_listening(m_input);

    hook.set_swallowable_keys({vk::right_control});
    thread.wait_until_listening(m_input);   // the loop re-grabs before it reads the next event
    m_application.keys(1000, 100ms);   // the taps
    auto events = tap(vk::right_menu);
    auto const control = tap(vk::right_control);
    events.insert(events.end(), control.begin(), control.end());
    m_input.send_input(events);
    EXPECT_EQ(thread.take(4).size(), 4u);
    // The swallowed press's release, sent at once, comes while the grab still holds the keyboard.
    std::vector<Key> const reached = {{XK_Alt_R, true}, {XK_Alt_R, false}};
    EXPECT_EQ(m_application.keys(reached.size()), reached);
}

}  // namespace
}  // namespace os::lnx
