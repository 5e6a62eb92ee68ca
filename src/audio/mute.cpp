#include "audio/mute.h"

#include "audio/recorder_types.h"

#include <fmt/format.h>

namespace tovi::audio {
namespace {

std::string failure_text(os::SessionsFailure const& failure)
{
    auto const& why = failure.error.text();
    switch (failure.step) {
    case os::SessionStep::DeviceEnumerator: return fmt::format("Failed to create device enumerator: {}", why);
    case os::SessionStep::DefaultEndpoint: return fmt::format("Failed to get default audio endpoint: {}", why);
    case os::SessionStep::SessionManager: return fmt::format("Failed to activate session manager: {}", why);
    case os::SessionStep::SessionEnumerator: return fmt::format("Failed to get session enumerator: {}", why);
    case os::SessionStep::SessionCount: return fmt::format("Failed to get session count: {}", why);
    }
    return why;
}

}  // namespace

MutedSessions& muted_sessions()
{
    static MutedSessions sessions;
    return sessions;
}

// NOTE: sessions muted by an earlier call that was never followed by an unmute stay in the registry
// (they are already muted now, so this call skips them), and a session's id is read before it is
// muted: a session muted without a record would stay silent for good.
std::expected<void, std::string> mute_other_apps(os::AudioSessions& sessions, MutedSessions& muted)
{
    auto list = sessions.default_render_sessions();
    if (!list)
        return std::unexpected(failure_text(list.error()));
    auto const own_process = sessions.current_process_id();
    auto registry = muted.lock();
    if (!registry)
        return std::unexpected(std::string(poisoned_lock_text));
    for (auto const& session : *list) {
        auto const process = session->process_id();
        if (!process || *process == own_process)
            continue;
        auto const already_muted = session->is_muted();
        if (!already_muted || *already_muted)
            continue;
        auto const id = session->instance_id();
        if (!id)
            continue;
        if (!session->set_muted(true))
            continue;
        (*registry)->insert(*id);
    }
    return {};
}

// NOTE: ids not found now (a session that went away for a moment) stay recorded for the next unmute
// instead of being forgotten while possibly still muted.
std::expected<void, std::string> unmute_other_apps(os::AudioSessions& sessions, MutedSessions& muted)
{
    auto list = sessions.default_render_sessions();
    if (!list)
        return std::unexpected(failure_text(list.error()));
    auto registry = muted.lock();
    if (!registry)
        return std::unexpected(std::string(poisoned_lock_text));
    auto& recorded = **registry;
    for (auto const& session : *list) {
        if (recorded.empty())
            break;
        auto const id = session->instance_id();
        if (!id || !recorded.contains(*id))
            continue;
        if (session->set_muted(false))
            recorded.erase(*id);
    }
    return {};
}

}  // namespace tovi::audio
