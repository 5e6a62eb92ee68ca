#pragma once
// The commands that store the session and re-send the last recording.

#include "api/resend.h"
#include "base/executor.h"
#include "dictation/dictation.h"
#include "framework/app.h"
#include "lib/app_state.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace tovi {

// Commands.
std::expected<void, std::string> set_auth_sid(AppState& state, std::optional<std::string> sid,
                                              std::optional<std::string> uid);
std::expected<void, std::string> send_to_asr_v2(dictation::Dictation& dictation, Executor& executor,
                                                framework::AppHandle const& app, AppState& state, std::string api_url,
                                                std::string selected_text);

}  // namespace tovi
