#pragma once
// What the capture stream does with every buffer, and the state it shares with the recorder thread.
// audio_callback runs on the audio engine's capture thread; the recorder thread starts and stops
// recordings by setting up CaptureState and flipping is_recording (set last, cleared first).
// Neither side ever holds both locks.

#include "audio/opus_encoder.h"
#include "audio/recorder_types.h"
#include "base/clock.h"
#include "base/guarded.h"

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace tovi::audio {

inline constexpr std::size_t ring_buffer_limit = 48000;
inline constexpr auto level_interval = std::chrono::milliseconds(30);

struct CaptureState {
    std::vector<float> samples;
    std::optional<StreamingOpusEncoder> encoder;
    EventEmitter app_handle;  // empty: no handle yet
    Clock::SteadyTime last_level_time;
};

struct CaptureShared {
    CaptureShared(std::shared_ptr<std::atomic<bool>> recording_flag, Clock& clock_)
        : state(CaptureState{{}, std::nullopt, {}, clock_.steady_now()}), is_recording(std::move(recording_flag)),
          clock(clock_)
    {
    }

    Guarded<CaptureState> state;
    std::shared_ptr<std::atomic<bool>> is_recording;  // shared with the recorder handle
    std::atomic<std::uint64_t> callback_count{0};
    Guarded<std::deque<float>> ring_buffer;  // the newest samples while not recording
    Clock& clock;
};

// min(RMS x 5, 1): an RMS of 0.2 or more shows as full scale.
float input_level(std::span<float const> samples);
// At least 30 whole milliseconds since the last emission.
bool level_due(Clock::SteadyTime last, Clock::SteadyTime now);

// Recording: appends to the recording, feeds the encoder and emits "audio-level" at most every 30 ms.
// Idle: keeps the newest 48,000 samples in the ring buffer. Never reports an error to the stream.
void audio_callback(std::span<float const> samples, std::string_view format_label, CaptureShared& shared);

}  // namespace tovi::audio
