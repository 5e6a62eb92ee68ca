#pragma once
// What the keyboard hook tells the hook-event handler, and the unbounded channel between them.
// The hook thread sends (never blocking); the handler thread is the only receiver. The channel is
// closed for the receiver once every sender is gone.

#include "base/clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tovi::hook {

struct HookEvent {
    enum class Kind : std::uint8_t { HotkeyDown = 0, HotkeyUp = 1, HookFailed = 2, HookInstalled = 3 };
    Kind kind = Kind::HotkeyDown;
    std::uint64_t held_ms = 0;  // HotkeyUp only
    bool by_frontend = false;   // HotkeyUp only: the press belonged to a recording the web UI started

    static HookEvent hotkey_down() { return {Kind::HotkeyDown}; }
    static HookEvent hotkey_up(std::uint64_t held_ms, bool by_frontend)
    {
        return {Kind::HotkeyUp, held_ms, by_frontend};
    }
    static HookEvent hook_failed() { return {Kind::HookFailed}; }
    static HookEvent hook_installed() { return {Kind::HookInstalled}; }
    friend bool operator==(HookEvent const&, HookEvent const&) = default;
};

// "HotkeyDown", "HotkeyUp { held_ms: 120, by_frontend: false }", "HookFailed", "HookInstalled".
std::string debug_text(HookEvent const& event);

namespace detail {
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<HookEvent> events;
    int senders = 0;
    bool receiver_gone = false;
};
}  // namespace detail

class HookEventSender {
public:
    explicit HookEventSender(std::shared_ptr<detail::ChannelState> state);
    HookEventSender(HookEventSender const& other);
    HookEventSender& operator=(HookEventSender const&) = delete;
    ~HookEventSender();
    // Never blocks; fails with the channel's text once the receiver is gone.
    std::expected<void, std::string> send(HookEvent event) const;

private:
    std::shared_ptr<detail::ChannelState> m_state;
};

class HookEventReceiver {
public:
    explicit HookEventReceiver(std::shared_ptr<detail::ChannelState> state) : m_state(std::move(state)) {}
    HookEventReceiver(HookEventReceiver&&) = default;
    ~HookEventReceiver();

    enum class Status { Event, Timeout, Closed };
    struct Received {
        Status status = Status::Closed;
        HookEvent event = {};
    };
    // Waits for the next event; Closed once it is empty and every sender is gone.
    Received receive();
    // As receive, but gives up with Timeout when `clock` reaches `deadline`.
    Received receive_until(Clock& clock, Clock::SteadyTime deadline);

private:
    Received take(std::unique_lock<std::mutex>& lock, bool ready);
    std::shared_ptr<detail::ChannelState> m_state;
};

std::pair<HookEventSender, HookEventReceiver> hook_event_channel();

}  // namespace tovi::hook
