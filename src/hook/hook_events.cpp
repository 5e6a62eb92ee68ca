#include "hook/hook_events.h"

#include <fmt/format.h>

namespace tovi::hook {

std::string debug_text(HookEvent const& event)
{
    switch (event.kind) {
    case HookEvent::Kind::HotkeyDown: return "HotkeyDown";
    case HookEvent::Kind::HotkeyUp:
        return fmt::format("HotkeyUp {{ held_ms: {}, by_frontend: {} }}", event.held_ms, event.by_frontend);
    case HookEvent::Kind::HookFailed: return "HookFailed";
    case HookEvent::Kind::HookInstalled: return "HookInstalled";
    }
    return "?";
}

HookEventSender::HookEventSender(std::shared_ptr<detail::ChannelState> state) : m_state(std::move(state))
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->senders;
}

HookEventSender::HookEventSender(HookEventSender const& other) : HookEventSender(other.m_state) {}

HookEventSender::~HookEventSender()
{
    {
        std::lock_guard lock(m_state->mutex);
        --m_state->senders;
    }
    m_state->ready.notify_all();
}

std::expected<void, std::string> HookEventSender::send(HookEvent event) const
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->receiver_gone)
            return std::unexpected(std::string("sending on a closed channel"));
        m_state->events.push_back(event);
    }
    m_state->ready.notify_all();
    return {};
}

HookEventReceiver::~HookEventReceiver()
{
    if (!m_state)
        return;
    std::lock_guard lock(m_state->mutex);
    m_state->receiver_gone = true;
    m_state->events.clear();
}

HookEventReceiver::Received HookEventReceiver::take(std::unique_lock<std::mutex>&, bool ready)
{
    auto& state = *m_state;
    if (!state.events.empty()) {
        Received received{Status::Event, state.events.front()};
        state.events.pop_front();
        return received;
    }
    return {ready ? Status::Closed : Status::Timeout, {}};
}

HookEventReceiver::Received HookEventReceiver::receive()
{
    std::unique_lock lock(m_state->mutex);
    m_state->ready.wait(lock, [&] { return !m_state->events.empty() || m_state->senders == 0; });
    return take(lock, true);
}

HookEventReceiver::Received HookEventReceiver::receive_until(Clock& clock, Clock::SteadyTime deadline)
{
    std::unique_lock lock(m_state->mutex);
    bool const ready = clock.wait_until(m_state->ready, lock, deadline,
                                        [&] { return !m_state->events.empty() || m_state->senders == 0; });
    return take(lock, ready);
}

std::pair<HookEventSender, HookEventReceiver> hook_event_channel()
{
    auto state = std::make_shared<detail::ChannelState>();
    return {HookEventSender(state), HookEventReceiver(state)};
}

}  // namespace tovi::hook
