#pragma once
// The audio sessions on the default render endpoint, through Core Audio's session manager: each
// session's process, instance identifier and mute (its ISimpleAudioVolume). Nothing is cached: every
// enumeration asks the endpoint again. Any thread.

#include "os/audio_sessions.h"

namespace tovi::os::win32 {

class AudioSessions final : public os::AudioSessions {
public:
    std::expected<std::vector<std::unique_ptr<AudioSession>>, SessionsFailure> default_render_sessions() override;
    std::uint32_t current_process_id() const override;
};

}  // namespace tovi::os::win32
