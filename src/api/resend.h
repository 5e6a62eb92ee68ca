#pragma once
// Re-sending the last recording to a recognition URL the caller gives, reporting the outcome to
// the windows as "asr-v2-result" / "asr-v2-error" instead of delivering text. The command answers
// at once; the upload runs as a task on the executor, with no overall limit beyond the executor's
// own shutdown.

#include "api/asr_request.h"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::api {

inline constexpr std::string_view asr_v2_result_event = "asr-v2-result";
inline constexpr std::string_view asr_v2_error_event = "asr-v2-error";
inline constexpr std::string_view no_recording_available = "No recording available";
inline constexpr std::string_view network_error_key = "server.network_error";
inline constexpr std::string_view generic_error_key = "server.error_generic";

// Shows a text in the result window: text, original text, language, is-error.
using ShowResultContent = std::function<void(std::string text, std::optional<std::string> original_text,
                                             std::string language, bool is_error)>;

// What the re-send uses of the rest of the program. Copied into each task.
struct ResendServices {
    AsrServices asr;
    Executor& executor;
    ShowResultContent show_result_content;
};

struct ResendRequest {
    std::string api_url;  // posted to exactly as given
    std::string selected_text;
    AudioFormat format = AudioFormat::OggOpus;
};

// The upload: emits "asr-v2-result" on success and "asr-v2-error" for each failure it reports.
std::expected<void, PipelineFailure> send_to_asr_v2(ResendServices& services, ResendRequest const& request,
                                                    AsrRecording const& recording, CancelToken const& cancel);

// The task around the upload: a failure is logged and, unless the login prompt already shows,
// shown in the result window.
void send_to_asr_v2_task(ResendServices& services, ResendRequest const& request, AsrRecording const& recording);

// A copy of the last recording, or the command's failure text ("No recording available", or the
// poisoned-lock text).
using CopyLastRecording = std::function<std::expected<std::shared_ptr<AsrRecording const>, std::string>()>;

// The command body: copies the last recording, starts the task and answers at once.
std::expected<void, std::string> send_to_asr_v2_command(ResendServices const& services,
                                                        CopyLastRecording const& copy_last_recording,
                                                        ResendRequest request);

}  // namespace tovi::api
