#pragma once
// Turns the keyboard hook's events into dictations, on a thread of its own that owns the receiving
// end of the hook-event channel: a press starts recording at once; a long press ends the dictation
// at its release; a short tap is held back for 500 ms, and a second press within that time turns
// the running recording into hands-free recording, which the next press ends; a short tap without
// a second press is discarded with a hint.

#include "base/clock.h"
#include "hook/hook_events.h"

#include <optional>

namespace tovi::dictation {

class Dictation;

inline constexpr auto long_press = std::chrono::milliseconds(400);
inline constexpr auto double_tap_window = std::chrono::milliseconds(500);
inline constexpr auto short_tap_hold_back = std::chrono::milliseconds(500);
inline constexpr auto hold_back_poll = std::chrono::milliseconds(50);
inline constexpr std::uint64_t stale_frontend_release_ms = 30000;

// The handler's own state; its methods run on the handler thread only.
class HookEventHandler {
public:
    HookEventHandler(Dictation& dictation, Clock& clock) : m_dictation(dictation), m_clock(clock) {}

    // Until the channel closes.
    void run(hook::HookEventReceiver& receiver);
    void handle(hook::HookEvent const& event);
    // Discards a held-back short tap once its 500 ms have passed.
    void expire_held_back_tap();

private:
    void hotkey_down();
    void hotkey_up(std::uint64_t held_ms, bool by_frontend);
    void start_dictation();
    bool recorder_recording() const;

    Dictation& m_dictation;
    Clock& m_clock;
    bool m_recording_by_handler = false;
    std::optional<Clock::SteadyTime> m_deferred_release;
    std::optional<Clock::SteadyTime> m_last_short_release;
};

}  // namespace tovi::dictation
