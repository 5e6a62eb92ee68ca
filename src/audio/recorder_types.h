#pragma once
// What crosses the recorder handle: its errors with their display texts, the finished recording,
// and the event emitter through which audio code notifies the windows.

#include "audio/ogg_opus_writer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::audio {

// Sends one event to every window. Must not block; failures are the emitter's own business.
using EventEmitter = std::function<void(std::string_view event, nlohmann::ordered_json payload)>;

// A float as the JSON number a person would write (0.3, not 0.30000001192092896); 0 if not finite.
nlohmann::ordered_json json_number(float value);

inline constexpr std::string_view poisoned_lock_text = "poisoned lock: another task failed inside";

class RecorderError {
public:
    enum class Kind {
        NoInputDevice,
        DefaultConfig,
        BuildStream,
        PlayStream,
        AlreadyRecording,
        NotRecording,
        Channel,
        OpusEncoder
    };

    RecorderError(Kind kind, std::string detail = {}) : m_kind(kind), m_detail(std::move(detail)) {}
    Kind kind() const { return m_kind; }
    std::string const& detail() const { return m_detail; }
    std::string display() const;
    friend bool operator==(RecorderError const&, RecorderError const&) = default;

private:
    Kind m_kind;
    std::string m_detail;
};

struct RecordingResult {
    std::vector<float> samples;  // interleaved, as captured, tail included
    Bytes ogg_data;
    std::uint64_t wav_size_estimate = 0;  // 44 + 2 x mono input frames
    std::uint64_t pcm_duration_ms = 0;
    std::uint64_t ogg_duration_ms = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
};

}  // namespace tovi::audio
