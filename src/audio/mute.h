#pragma once
// Muting other applications' audio sessions on the default playback device while the user dictates,
// and restoring exactly the sessions this program muted. Called from the hook-event handler thread
// and the main thread; MUTED_SESSIONS serialises them. Nothing is logged here: callers log errors.

#include "base/guarded.h"
#include "os/audio_sessions.h"

#include <expected>
#include <string>
#include <unordered_set>

namespace tovi::audio {

using MutedSessions = Guarded<std::unordered_set<std::string>>;

// The process-wide registry of sessions muted by this program and not yet restored.
MutedSessions& muted_sessions();

std::expected<void, std::string> mute_other_apps(os::AudioSessions& sessions, MutedSessions& muted = muted_sessions());
std::expected<void, std::string> unmute_other_apps(os::AudioSessions& sessions,
                                                   MutedSessions& muted = muted_sessions());

}  // namespace tovi::audio
