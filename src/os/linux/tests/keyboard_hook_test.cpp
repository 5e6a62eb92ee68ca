#include "os/linux/tests/x_fixture.h"

#include "os/linux/keyboard_hook.h"

#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace tovi::os::lnx::x_testing {
namespace {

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
        KeyInput const z_tap[] = {{.vk = 'Z'}, {.vk = 'Z', .flags = keyeventf::key_up}};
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

TEST_F(XServiceTest, TheHookSeesKeysInOrderSwallowsGrabbedPressesAndReplaysPassedOnes)
{
    KeyboardHook hook(m_injected);
    hook.set_swallowable_keys({vk::right_menu});
    HookThread thread(
        hook, [](KeyEvent const& event) { return event.vk_code == vk::right_menu && event.extra_info != marker; });
    thread.wait_until_listening(m_input);
    m_application.keys(1000, 100ms);  // the taps

    std::vector<KeyInput> events = tap(vk::right_menu);
    for (auto const& more : {tap('A', 7), tap(vk::right_menu, marker)})
        events.insert(events.end(), more.begin(), more.end());
    m_input.send_input(events);

    auto const right_alt = [](std::uint32_t message, std::uint32_t flags, std::uintptr_t extra_info) {
        return KeyEvent{.message = message,
                        .vk_code = vk::right_menu,
                        .scan_code = 0x38,
                        .flags = llkhf::extended | llkhf::injected | flags,
                        .extra_info = extra_info};
    };
    std::vector<KeyEvent> const expected = {
        right_alt(wm::sys_key_down, llkhf::alt_down, 0),
        right_alt(wm::sys_key_up, llkhf::alt_down | llkhf::up, 0),
        {.message = wm::key_down, .vk_code = 'A', .scan_code = 0x1E, .flags = llkhf::injected, .extra_info = 7},
        {.message = wm::key_up,
         .vk_code = 'A',
         .scan_code = 0x1E,
         .flags = llkhf::injected | llkhf::up,
         .extra_info = 7},
        right_alt(wm::sys_key_down, llkhf::alt_down, marker),
        right_alt(wm::sys_key_up, llkhf::alt_down | llkhf::up, marker),
    };
    auto seen = thread.take(expected.size());
    for (auto& event : seen)
        event.time = 0;
    EXPECT_EQ(seen, expected);

    // The swallowed press never reached the window (nor its release, which came while the grab
    // still held the keyboard); the passed press was replayed to it.
    std::vector<Key> const reached = {{XK_a, true}, {XK_a, false}, {XK_Alt_R, true}, {XK_Alt_R, false}};
    EXPECT_EQ(m_application.keys(reached.size()), reached);
}

TEST_F(XServiceTest, ChangedSwallowableKeysAreRegrabbed)
{
    KeyboardHook hook(m_injected);
    hook.set_swallowable_keys({vk::right_menu});
    HookThread thread(hook, [](KeyEvent const& event) { return is_key_down(event.message); });
    thread.wait_until_listening(m_input);

    hook.set_swallowable_keys({vk::right_control});
    thread.wait_until_listening(m_input);  // the loop re-grabs before it reads the next event
    m_application.keys(1000, 100ms);       // the taps
    auto events = tap(vk::right_menu);
    auto const control = tap(vk::right_control);
    events.insert(events.end(), control.begin(), control.end());
    m_input.send_input(events);
    EXPECT_EQ(thread.take(4).size(), 4u);
    // The swallowed press's release comes while the grab still holds the keyboard.
    std::vector<Key> const reached = {{XK_Alt_R, true}, {XK_Alt_R, false}};
    EXPECT_EQ(m_application.keys(reached.size()), reached);
}

}  // namespace
}  // namespace tovi::os::lnx::x_testing
