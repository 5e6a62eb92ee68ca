#include "os/sim/audio_sessions.h"

#include <algorithm>

namespace tovi::sim {

class AudioSession final : public os::AudioSession {
public:
    AudioSession(AudioSessions& owner, std::string id) : m_owner(owner), m_id(std::move(id)) {}

    std::expected<std::uint32_t, tovi::Error> process_id() const override
    {
        return read<std::uint32_t>([](SessionSpec const& s) -> std::expected<std::uint32_t, tovi::Error> {
            if (s.fail_process_id)
                return std::unexpected(tovi::Error("GetProcessId failed"));
            return s.process_id;
        });
    }
    std::expected<std::string, tovi::Error> instance_id() const override
    {
        return read<std::string>([](SessionSpec const& s) -> std::expected<std::string, tovi::Error> {
            if (s.fail_instance_id)
                return std::unexpected(tovi::Error("GetSessionInstanceIdentifier failed"));
            return s.instance_id;
        });
    }
    std::expected<bool, tovi::Error> is_muted() const override
    {
        return read<bool>([](SessionSpec const& s) -> std::expected<bool, tovi::Error> {
            if (s.fail_mute_read)
                return std::unexpected(tovi::Error("GetMute failed"));
            return s.muted;
        });
    }
    std::expected<void, tovi::Error> set_muted(bool muted) override
    {
        std::lock_guard lock(m_owner.m_mutex);
        auto* blueprint = find();
        if (!blueprint)
            return std::unexpected(tovi::Error("The session has ended"));
        if (blueprint->fail_set_mute)
            return std::unexpected(tovi::Error("SetMute failed"));
        blueprint->muted = muted;
        return {};
    }

private:
    template <class T, class F>
    std::expected<T, tovi::Error> read(F const& get) const
    {
        std::lock_guard lock(m_owner.m_mutex);
        auto const* blueprint = find();
        if (!blueprint)
            return std::unexpected(tovi::Error("The session has ended"));
        return get(*blueprint);
    }
    SessionSpec* find() const
    {
        auto it = std::ranges::find(m_owner.m_sessions, m_id, &SessionSpec::instance_id);
        return it == m_owner.m_sessions.end() ? nullptr : &*it;
    }

    AudioSessions& m_owner;
    std::string m_id;
};

std::expected<std::vector<std::unique_ptr<os::AudioSession>>, SessionsFailure> AudioSessions::default_render_sessions()
{
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return std::unexpected(*m_failure);
    std::vector<std::unique_ptr<os::AudioSession>> sessions;
    for (auto const& blueprint : m_sessions)
        sessions.push_back(std::make_unique<AudioSession>(*this, blueprint.instance_id));
    return sessions;
}

void AudioSessions::add(SessionSpec blueprint)
{
    std::lock_guard lock(m_mutex);
    m_sessions.push_back(std::move(blueprint));
}

void AudioSessions::remove(std::string const& instance_id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_sessions, [&](auto const& s) { return s.instance_id == instance_id; });
}

void AudioSessions::change(std::string const& instance_id, std::function<void(SessionSpec&)> const& edit)
{
    std::lock_guard lock(m_mutex);
    for (auto& blueprint : m_sessions)
        if (blueprint.instance_id == instance_id)
            edit(blueprint);
}

std::optional<bool> AudioSessions::muted(std::string const& instance_id) const
{
    std::lock_guard lock(m_mutex);
    auto it = std::ranges::find(m_sessions, instance_id, &SessionSpec::instance_id);
    if (it == m_sessions.end())
        return std::nullopt;
    return it->muted;
}

void AudioSessions::fail_at(std::optional<SessionsFailure> failure)
{
    std::lock_guard lock(m_mutex);
    m_failure = std::move(failure);
}

}  // namespace tovi::sim
