#pragma once
// The recognition pipeline: one recording recognised by the service and the answer delivered, by
// pasting it, replacing the selection, showing it in the result window or doing nothing for an
// empty text. Dictation::run_pipeline_task wraps it for one dictation. What the pipeline and the
// shell's re-send command share of the service client's view lives here too.

#include "api/asr_request.h"
#include "audio/recorder_types.h"
#include "dictation/pipeline_input.h"
#include "dictation/result_content.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace tovi::dictation {

struct DictationState;

inline constexpr auto pipeline_limit = std::chrono::seconds(90);
inline constexpr std::string_view pipeline_complete_event = "pipeline-complete";
inline constexpr std::string_view recording_error_event = "recording-error";

struct DeliveryFailure {
    api::PipelineFailure failure;
    // Recognised text that could not be pasted or put in place of the selection: it is shown
    // instead of being lost.
    std::optional<ResultContent> undelivered = std::nullopt;
};

// Releases trigger keys the system may still consider held; true when it released any.
using ReleaseStuckKeys = std::function<bool()>;

// The recording's length in whole milliseconds, computed in 32-bit floats and saturated.
std::uint64_t audio_duration_ms(audio::RecordingResult const& recording);

// The state's session, with the configured service whose origin alone gets its cookie.
api::SessionIds session_ids(DictationState& state);

// The recognition service's view of a finished recording. It shares the recording instead of
// copying it: the Ogg bytes are the recording's own, and the WAV is encoded from it on demand.
api::AsrRecording asr_recording(std::shared_ptr<audio::RecordingResult const> const& recording);

}  // namespace tovi::dictation
