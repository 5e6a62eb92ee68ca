#pragma once
// The audio sessions of other applications on the default render endpoint (Core Audio's session
// manager): each with its process id, instance identifier and mute state. Any thread; nothing is
// cached between calls.

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace tovi::os {

class AudioSession {
public:
    virtual ~AudioSession() = default;
    virtual std::expected<std::uint32_t, tovi::Error> process_id() const = 0;
    // Stable for the session's life and unique among the endpoint's sessions.
    virtual std::expected<std::string, tovi::Error> instance_id() const = 0;
    virtual std::expected<bool, tovi::Error> is_muted() const = 0;
    virtual std::expected<void, tovi::Error> set_muted(bool muted) = 0;
};

// The step of the enumeration that failed, as Core Audio takes them.
enum class SessionStep { DeviceEnumerator, DefaultEndpoint, SessionManager, SessionEnumerator, SessionCount };

struct SessionsFailure {
    SessionStep step;
    tovi::Error error;
};

class AudioSessions {
public:
    virtual ~AudioSessions() = default;
    virtual std::expected<std::vector<std::unique_ptr<AudioSession>>, SessionsFailure> default_render_sessions() = 0;
    virtual std::uint32_t current_process_id() const = 0;
};

}  // namespace tovi::os
