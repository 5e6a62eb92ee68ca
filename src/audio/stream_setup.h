#pragma once
// Opening the microphone for the recorder: always the system's default capture device, its default
// configuration first, then the supported ones ranked by input_config_score. Runs on the recorder
// thread. Also the two device commands of the settings page.

#include "audio/capture.h"
#include "audio/recorder_types.h"
#include "os/audio_engine.h"

#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace tovi::audio {

struct StreamSetup {
    std::unique_ptr<os::InputStream> stream;  // built, not started
    std::uint32_t sample_rate;
    std::uint16_t channels;
};

std::expected<StreamSetup, RecorderError> init_audio_stream(os::AudioEngine& engine,
                                                            std::shared_ptr<CaptureShared> const& shared);
// The data callback converts every buffer to floats (F32 passes through without a copy) and hands
// it to audio_callback; the error callback only logs.
std::expected<StreamSetup, RecorderError> build_input_stream(os::InputDevice& device, os::InputConfig const& config,
                                                             std::shared_ptr<CaptureShared> const& shared);

struct AudioInputDevice {
    std::string name;
    bool is_default = false;
    friend bool operator==(AudioInputDevice const&, AudioInputDevice const&) = default;
};
void to_json(nlohmann::ordered_json& json, AudioInputDevice const& device);

// Command bodies. Capture always uses the default device; the choice is only noted.
// The devices that can record (a device without configurations or a readable name is left out), in
// the engine's order.
std::expected<std::vector<AudioInputDevice>, std::string> list_audio_input_devices(os::AudioEngine& engine);
// None when there is no default input device or its name cannot be read.
std::optional<std::string> default_input_device_name(os::AudioEngine& engine);
void set_audio_input_device(std::string_view device_name);

}  // namespace tovi::audio
