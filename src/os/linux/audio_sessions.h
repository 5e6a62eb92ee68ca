#pragma once
// Other applications' audio sessions on PulseAudio: the playback streams (sink inputs) on the
// default sink, with the process id their client announced. The instance id is the sink input's
// index, which the server never hands out twice while it runs.

#include "os/audio_sessions.h"
#include "os/linux/audio_engine.h"

#include <memory>

namespace tovi::os::lnx {

class AudioSessions final : public os::AudioSessions {
public:
    explicit AudioSessions(std::string client_name = "Tovi");
    std::expected<std::vector<std::unique_ptr<os::AudioSession>>, SessionsFailure> default_render_sessions() override;
    std::uint32_t current_process_id() const override;

private:
    std::shared_ptr<PulseConnection> m_connection;
};

}  // namespace tovi::os::lnx
