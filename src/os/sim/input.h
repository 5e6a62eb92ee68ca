#pragma once
// The simulated input stream. Key events, whether pressed by the test (the user's keyboard) or
// injected by the program, go one at a time through the hook and then, unless swallowed, change the
// key state and reach the foreground window. Events injected together stay together. Injection can
// fail, insert only part of a batch, or be blocked as for a target with higher rights.
// Alt ("system") keys: with Alt down and Ctrl up, key messages are WM_SYSKEY*, flagged LLKHF_ALTDOWN.
// Not modelled: scan-code input, keyboard layouts; a KEYEVENTF_UNICODE character outside the Basic
// Multilingual Plane (two UTF-16 units) reaches the application as two characters.

#include "os/input.h"
#include "os/sim/keyboard_hook.h"
#include "os/sim/window_system.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace tovi::sim {

class Input final : public os::Input {
public:
    // One entry of the injection log: a call by the program and what became of it.
    struct Injection {
        enum class Call { SendInput, KeybdEvent };
        Call call = Call::SendInput;
        std::vector<os::KeyInput> events = {};
        std::uint32_t inserted = 0;
        bool blocked = false;  // refused because the foreground application runs with higher rights
    };

    Input(KeyboardHook& hook, WindowSystem& windows);

    os::SendResult send_input(std::span<os::KeyInput const> events) override;
    void keybd_event(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags, std::uintptr_t extra_info) override;
    std::int16_t async_key_state(std::uint32_t vk) override;

    // The user's keyboard. Each call returns once its events have been through the hook and the
    // application, unless another thread is feeding the stream at that moment.
    void key_down(std::uint32_t vk, int repeats = 1);  // repeats > 1: auto-repeat key-downs
    void key_up(std::uint32_t vk);
    void tap(std::uint32_t vk);

    // Input that another program injects (not logged as the program's); `lower_integrity` marks it as
    // coming from a process with lower rights (LLKHF_LOWER_IL_INJECTED).
    void inject_from_other_program(std::span<os::KeyInput const> events, bool lower_integrity);

    // Injection faults for the next send_input call.
    void fail_next(std::uint32_t last_error);
    void insert_only_next(std::uint32_t count);
    std::vector<Injection> injections() const;
    // Called with each injection by the program once it is logged, on the injecting thread and
    // before its events reach the hook; for benchmarks that time the moment of injection. It must
    // not inject input itself.
    void observe_injections(std::function<void(Injection const&)> observer);

private:
    void notify(Injection const& entry);

    struct Event {
        os::KeyEvent key = {};
        std::optional<char32_t> typed = {};  // a KEYEVENTF_UNICODE event
    };

    void submit(std::vector<Event> events);
    void process(Event const& event);
    Event physical(std::uint32_t vk, bool down) const;
    Event injected(os::KeyInput const& input) const;
    bool down_locked(std::uint32_t vk) const;
    std::uint32_t message_for(std::uint32_t vk, bool down) const;

    KeyboardHook& m_hook;
    WindowSystem& m_windows;
    mutable std::mutex m_mutex;
    std::deque<Event> m_queue;
    bool m_pumping = false;
    std::set<std::uint32_t> m_down;
    std::optional<std::uint32_t> m_fail_next;
    std::optional<std::uint32_t> m_insert_only_next;
    std::vector<Injection> m_injections;
    std::function<void(Injection const&)> m_observer;
};

}  // namespace tovi::sim
