#pragma once
// The microphone test of the settings and onboarding pages: a live "mic-level" meter from a capture
// stream of its own on the default device, independent of the recorder. Nothing is stored.
// The commands run wherever the command interface runs them; the test runs on a thread of the program's thread set.

#include "audio/recorder_types.h"
#include "base/background_threads.h"
#include "base/clock.h"
#include "base/guarded.h"
#include "os/audio_engine.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace tovi::audio {

// The stop side of a running test; dropping it stops the test too.
class MicTestStop {
public:
    explicit MicTestStop(std::shared_ptr<StopSignal> signal) : m_signal(std::move(signal)) {}
    MicTestStop(MicTestStop&&) noexcept = default;
    MicTestStop& operator=(MicTestStop&&) noexcept = default;
    ~MicTestStop();
    void send();

private:
    std::shared_ptr<StopSignal> m_signal;
};

using MicTestSlot = Guarded<std::optional<MicTestStop>>;

inline constexpr auto mic_test_start_limit = std::chrono::seconds(5);

// NOTE: waits (at most 5 s) until the stream runs, so that a failure to open the microphone is
// answered as an error and leaves the slot empty; otherwise a failed test would block every later
// start until a stop nobody knows to send.
// The test runs on a thread of `threads`; asking that thread to stop (the exit does) ends the test
// as a stop does.
std::expected<void, std::string> start_mic_test(MicTestSlot& slot, BackgroundThreads& threads, os::AudioEngine& engine,
                                                EventEmitter emitter, Clock& clock = system_clock());
std::expected<void, std::string> stop_mic_test(MicTestSlot& slot);

}  // namespace tovi::audio
