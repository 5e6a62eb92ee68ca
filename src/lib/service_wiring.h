#pragma once
// Where the service client meets the application: the session ids and settings it reads from
// AppState, the events and windows it reaches through the application handle, and the commands
// that store the session and re-send the last recording.

#include "api/resend.h"
#include "audio/recorder_types.h"
#include "framework/app.h"
#include "lib/app_state.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace tovi {

// AppState's session, with the configured service whose origin alone gets its cookie.
api::SessionIds session_ids(AppState& state);

// What a recognition request uses: the shared client, AppState's session, every window's events and
// the login prompt.
api::AsrServices asr_services(framework::AppHandle const& app);

// The recognition service's view of a finished recording. It shares the recording instead of
// copying it: the Ogg bytes are the recording's own, and the WAV is encoded from it on demand.
api::AsrRecording asr_recording(std::shared_ptr<audio::RecordingResult const> const& recording);

// Commands.
std::expected<void, std::string> set_auth_sid(AppState& state, std::optional<std::string> sid,
                                              std::optional<std::string> uid);
std::expected<void, std::string> send_to_asr_v2(framework::AppHandle const& app, AppState& state,
                                                std::string api_url, std::string selected_text);

}  // namespace tovi
