#pragma once
// X key events carry no extra info, so the injector notes what each injected key event carried and
// the hook takes it back when that event comes round from the XTest device: the same keycode and
// direction, oldest first. Notes that never come round (no hook running) are dropped beyond a bound.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace tovi::os::lnx {

class InjectedKeys {
public:
    void note(std::uint8_t keycode, bool down, std::uintptr_t extra_info);
    // The extra info of the oldest note for this event, removed; none when nothing was noted.
    std::optional<std::uintptr_t> take(std::uint8_t keycode, bool down);

private:
    struct Note {
        std::uint8_t keycode;
        bool down;
        std::uintptr_t extra_info;
    };
    static constexpr std::size_t max_notes = 1024;
    std::mutex m_mutex;
    std::deque<Note> m_notes;
};

}  // namespace tovi::os::lnx
