#pragma once
// Other applications' audio sessions for tests: each with a process id, an instance id and a mute
// state, any read or the mute able to fail on demand, and the enumeration able to fail at any step.

#include "os/audio_sessions.h"

#include <functional>
#include <mutex>
#include <optional>

namespace tovi::sim {

using os::SessionsFailure;

struct SessionSpec {
    std::uint32_t process_id = 1000;
    std::string instance_id = "session";
    bool muted = false;
    bool fail_process_id = false;
    bool fail_instance_id = false;
    bool fail_mute_read = false;
    bool fail_set_mute = false;
};

class AudioSessions final : public os::AudioSessions {
public:
    explicit AudioSessions(std::uint32_t own_process_id = 1) : m_own_process_id(own_process_id) {}

    std::expected<std::vector<std::unique_ptr<os::AudioSession>>, SessionsFailure> default_render_sessions() override;
    std::uint32_t current_process_id() const override { return m_own_process_id; }

    // ---- test controls ----
    void add(SessionSpec blueprint);
    void remove(std::string const& instance_id);
    void change(std::string const& instance_id, std::function<void(SessionSpec&)> const& edit);
    std::optional<bool> muted(std::string const& instance_id) const;  // absent: no such session
    void fail_at(std::optional<SessionsFailure> failure);

private:
    friend class AudioSession;
    mutable std::mutex m_mutex;
    std::vector<SessionSpec> m_sessions;
    std::optional<SessionsFailure> m_failure;
    std::uint32_t m_own_process_id;
};

}  // namespace tovi::sim
