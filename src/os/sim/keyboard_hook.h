#pragma once
// The simulated low-level keyboard hook. As on Windows, the procedure runs only on the thread that
// installed it, while that thread waits in run_message_loop: the thread that produces a key event
// queues a call to the hook thread and waits for the verdict, at most the hook time-out (on the
// desktop's clock), after which the event passes and the hook may be removed without notice.
// Every call is recorded with its latency. Only one hook is modelled.

#include "base/clock.h"
#include "os/keyboard_hook.h"
#include "os/sim/threads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tovi::sim {

class KeyboardHook final : public os::KeyboardHook {
public:
    enum class OnTimeout { KeepHook, RemoveHook };
    struct HookCall {
        os::KeyEvent event = {};
        os::HookVerdict verdict = os::HookVerdict::Pass;
        tovi::Clock::Duration latency{};
        bool timed_out = false;
    };

    KeyboardHook(ThreadIds& threads, tovi::Clock& clock);

    std::expected<os::HookHandle, tovi::Error> install(os::HookProcedure procedure) override;
    bool uninstall(os::HookHandle hook) override;
    os::ThreadId current_thread_id() override { return m_threads.current(); }
    void run_message_loop() override;
    std::expected<void, tovi::Error> post_quit(os::ThreadId thread) override;
    void set_swallowable_keys(std::vector<std::uint32_t> vks) override;

    // Used by the simulated input: runs the hook for one event (Pass when none is installed).
    os::HookVerdict call(os::KeyEvent const& event);

    // Test controls.
    void set_timeout(tovi::Clock::Duration limit, OnTimeout on_timeout);
    void fail_next_install(tovi::Error error);
    bool installed() const;
    os::ThreadId hook_thread() const;
    // Blocks (real time, at most `limit`) until the hook thread waits in its message loop.
    bool await_message_loop(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    std::vector<HookCall> calls() const;
    // What the hook was last told it may swallow.
    std::vector<std::uint32_t> swallowable_keys() const;

private:
    struct Pending {
        os::KeyEvent event = {};
        std::optional<os::HookVerdict> verdict = {};
    };
    struct Queue {
        std::deque<std::shared_ptr<Pending>> calls = {};
        bool quit = false;
    };

    os::HookVerdict invoke(os::HookProcedure const& procedure, os::KeyEvent const& event);

    ThreadIds& m_threads;
    tovi::Clock& m_clock;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<os::ThreadId, Queue> m_queues;
    std::map<os::ThreadId, int> m_in_loop;
    os::HookProcedure m_procedure;
    os::ThreadId m_hook_thread = 0;
    os::HookHandle m_handle{};
    std::uintptr_t m_next_handle = 0x7A0001;
    std::optional<tovi::Error> m_install_failure;
    tovi::Clock::Duration m_timeout = std::chrono::milliseconds(1000);
    OnTimeout m_on_timeout = OnTimeout::KeepHook;
    std::vector<HookCall> m_calls;
    std::vector<std::uint32_t> m_swallowable;
};

}  // namespace tovi::sim
