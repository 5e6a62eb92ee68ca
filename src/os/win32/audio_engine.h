#pragma once
// The audio engine on WASAPI in shared mode: capture devices are the active capture endpoints, the
// default device is the console's default capture endpoint as it is at each call (so a change of
// default shows at the next call), playback goes to the default render endpoint. A device is held
// by its endpoint id and opened again for each call; each capture stream runs a thread of its own
// (the capture thread), which owns the audio client and runs every callback. Any thread.

#include "os/audio_engine.h"

namespace tovi::os::win32 {

class AudioEngine final : public os::AudioEngine {
public:
    std::shared_ptr<InputDevice> default_input_device() override;
    std::expected<std::vector<std::shared_ptr<InputDevice>>, tovi::Error> input_devices() override;
    std::expected<std::unique_ptr<OutputStream>, tovi::Error> open_default_output(std::uint32_t sample_rate,
                                                                                  std::uint16_t channels) override;
};

}  // namespace tovi::os::win32
