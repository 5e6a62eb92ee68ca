#pragma once
// The recognition pipeline: one recording recognised by the service and the answer delivered, by
// pasting it, replacing the selection, showing it in the result window or doing nothing for an
// empty text. `run_pipeline_task` wraps it for one dictation: the 90 s limit, breakdowns, and the
// end every dictation gets (processing flag cleared, stuck keys released, failures shown, the
// session end line). Runs on a worker of the executor.

#include "api/asr_request.h"
#include "base/executor.h"
#include "lib/result_content.h"
#include "lib/session/seams.h"
#include "pipeline/pipeline_input.h"

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

namespace tovi::pipeline {

inline constexpr auto pipeline_limit = std::chrono::seconds(90);
inline constexpr std::string_view pipeline_complete_event = "pipeline-complete";
inline constexpr std::string_view recording_error_event = "recording-error";

struct DeliveryFailure {
    api::PipelineFailure failure;
    // Recognised text that could not be pasted or put in place of the selection: it is shown
    // instead of being lost.
    std::optional<ResultContent> undelivered = std::nullopt;
};

// Success: "pipeline-complete" has been emitted. A failure emitted nothing and showed nothing.
std::expected<void, DeliveryFailure> run_asr_pipeline(PipelineInput const& input, CancelToken const& cancel);

// Releases trigger keys the system may still consider held; true when it released any.
using ReleaseStuckKeys = std::function<bool()>;

void run_pipeline_task(PipelineInput input, ReleaseStuckKeys const& ensure_hotkey_released);

// What the dictation session calls at the end of a dictation: spawns run_pipeline_task on the
// program's executor, with the keyboard hook's release of stuck keys.
session::StartPipeline pipeline_task_starter();

// The recording's length in whole milliseconds, computed in 32-bit floats and saturated.
std::uint64_t audio_duration_ms(audio::RecordingResult const& recording);

}  // namespace tovi::pipeline
