#include "audio/recorder_types.h"

#include <fmt/format.h>

#include <cmath>

namespace tovi::audio {

nlohmann::ordered_json json_number(float value)
{
    if (!std::isfinite(value))  // JSON has no NaN; a broken sample must not break the event
        return 0;
    return nlohmann::ordered_json::parse(fmt::format("{}", value));
}

std::string RecorderError::display() const
{
    switch (m_kind) {
    case Kind::NoInputDevice: return "No input device found";
    case Kind::DefaultConfig: return fmt::format("Failed to get default input config: {}", m_detail);
    case Kind::BuildStream: return fmt::format("Failed to build input stream: {}", m_detail);
    case Kind::PlayStream: return fmt::format("Failed to play stream: {}", m_detail);
    case Kind::AlreadyRecording: return "Recorder is already recording";
    case Kind::NotRecording: return "Recorder is not recording";
    case Kind::Channel: return fmt::format("Channel error: {}", m_detail);
    case Kind::OpusEncoder: return fmt::format("Opus encoder error: {}", m_detail);
    }
    return {};
}

}  // namespace tovi::audio
