// What every os::KeyboardHook and os::Input do together, on the backend this executable was built
// for: keys injected through the input come round through the hook, flagged injected and carrying
// their extra info, on the hook's own thread; a swallowed press changes no key state.

#include "os/contract/desktop_contract.h"
#include "os/injection_marker.h"

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tovi::os::contract {
namespace {

using namespace std::chrono_literals;

// The extra info of the keys that find out whether the hook listens yet; left out of what the tests see.
constexpr std::uintptr_t probe_marker = 0x50524F42;
constexpr std::uint32_t probe_key = 'Q';

std::vector<KeyInput> tap(std::uint32_t vk, std::uintptr_t extra_info)
{
    return {{.vk = std::uint16_t(vk), .extra_info = extra_info},
            {.vk = std::uint16_t(vk), .flags = keyeventf::key_up, .extra_info = extra_info}};
}

// A thread that installs the hook and runs its message loop, as the program's hook thread does; its
// procedure records what it sees on which thread and swallows what `swallow` picks.
class HookThread {
public:
    HookThread(KeyboardHook& hook, std::function<bool(KeyEvent const&)> swallow) : m_hook(hook)
    {
        std::promise<ThreadId> started;
        m_thread = std::thread([&, swallow] {
            auto const own_thread = m_hook.current_thread_id();
            auto handle = m_hook.install([this, swallow, own_thread](KeyEvent const& event) {
                std::lock_guard lock(m_mutex);
                m_on_own_thread = m_on_own_thread && m_hook.current_thread_id() == own_thread;
                if (event.extra_info == probe_marker) {
                    m_listening = true;
                    return HookVerdict::Pass;
                }
                m_events.push_back(event);
                return swallow(event) ? HookVerdict::Swallow : HookVerdict::Pass;
            });
            m_installed = handle.has_value();
            started.set_value(own_thread);
            m_hook.run_message_loop();
            if (handle)
                m_hook.uninstall(*handle);
        });
        m_id = started.get_future().get();
    }
    ~HookThread()
    {
        (void)m_hook.post_quit(m_id);
        m_thread.join();
    }

    // Taps the probe key until the procedure hears one: only then do injected keys meet the hook.
    bool listen(Input& input)
    {
        auto const probe = tap(probe_key, probe_marker);
        return m_installed && eventually([&] {
                   input.send_input(probe);
                   std::this_thread::sleep_for(20ms);
                   std::lock_guard lock(m_mutex);
                   return m_listening;
               });
    }

    std::vector<KeyEvent> take(std::size_t count)
    {
        eventually([&] {
            std::lock_guard lock(m_mutex);
            return m_events.size() >= count;
        });
        std::lock_guard lock(m_mutex);
        return std::exchange(m_events, {});
    }

    bool on_own_thread()
    {
        std::lock_guard lock(m_mutex);
        return m_on_own_thread;
    }

private:
    KeyboardHook& m_hook;
    std::thread m_thread;
    ThreadId m_id = 0;
    bool m_installed = false;
    std::mutex m_mutex;
    bool m_listening = false;
    bool m_on_own_thread = true;
    std::vector<KeyEvent> m_events;
};

class KeyboardHookContract : public Contract {
protected:
    Keyboard keyboard = make_keyboard(scratch());
    KeyboardHook& hook = *keyboard.hook;
    Input& input = *keyboard.input;
};

TEST_F(KeyboardHookContract, InjectedKeysComeRoundFlaggedWithTheirExtraInfo)
{
    HookThread thread(hook, [](KeyEvent const&) { return false; });
    ASSERT_TRUE(thread.listen(input)) << "the hook never heard an injected key";

    auto events = tap('Z', INJECTION_MARKER);
    auto const other_program = tap('Z', 0);  // injected, but not by us
    events.insert(events.end(), other_program.begin(), other_program.end());
    auto const sent = input.send_input(events);
    EXPECT_EQ(sent.inserted, events.size()) << "last error " << sent.last_error;

    auto const seen = thread.take(events.size());
    ASSERT_EQ(seen.size(), events.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        bool const up = events[i].flags & keyeventf::key_up;
        EXPECT_EQ(seen[i].message, up ? wm::key_up : wm::key_down);
        EXPECT_EQ(seen[i].vk_code, std::uint32_t('Z'));
        EXPECT_TRUE(seen[i].flags & llkhf::injected);
        EXPECT_EQ(bool(seen[i].flags & llkhf::up), up);
        EXPECT_EQ(seen[i].extra_info, events[i].extra_info);
    }
    EXPECT_TRUE(thread.on_own_thread()) << "the procedure ran on another thread than the one that installed it";
}

TEST_F(KeyboardHookContract, ASwallowedPressChangesNoKeyState)
{
    TOVI_CONTRACT_NEEDS("a key state that a swallowed press leaves alone");
    hook.set_swallowable_keys({'Y'});
    HookThread thread(hook, [](KeyEvent const& event) { return event.vk_code == 'Y'; });
    ASSERT_TRUE(thread.listen(input));

    // The passed press comes after the swallowed one: once it shows in the key state, the
    // swallowed one has had its chance to.
    std::vector<KeyInput> const presses = {{.vk = 'Y', .extra_info = INJECTION_MARKER},
                                           {.vk = 'Z', .extra_info = INJECTION_MARKER}};
    input.send_input(presses);
    EXPECT_TRUE(eventually([&] { return input.async_key_state('Z') < 0; })) << "the passed press set no key state";
    EXPECT_GE(input.async_key_state('Y'), 0) << "the swallowed press set the key state";

    std::vector<KeyInput> const releases = {{.vk = 'Y', .flags = keyeventf::key_up, .extra_info = INJECTION_MARKER},
                                            {.vk = 'Z', .flags = keyeventf::key_up, .extra_info = INJECTION_MARKER}};
    input.send_input(releases);
    EXPECT_TRUE(eventually([&] { return input.async_key_state('Z') >= 0; })) << "the release left Z down";
    EXPECT_EQ(thread.take(4).size(), 4u);
}

TEST_F(KeyboardHookContract, PostQuitEndsTheLoopOfAnotherThread)
{
    std::promise<ThreadId> started;
    std::promise<void> ended;
    auto ended_future = ended.get_future();
    std::thread loop([&] {
        auto handle = hook.install([](KeyEvent const&) { return HookVerdict::Pass; });
        started.set_value(hook.current_thread_id());
        hook.run_message_loop();
        ended.set_value();
        if (handle)
            hook.uninstall(*handle);
    });
    auto const id = started.get_future().get();
    EXPECT_TRUE(hook.post_quit(id));
    bool const quit = ended_future.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(quit) << "the message loop did not end";
    if (!quit)
        (void)hook.post_quit(id);
    loop.join();
}

}  // namespace
}  // namespace tovi::os::contract
