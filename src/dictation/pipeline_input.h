#pragma once
// What the end of a dictation hands to the recognition pipeline for one finished recording.

#include "audio/recorder_types.h"
#include "focus/editability.h"

#include <memory>
#include <string>

namespace tovi::dictation {

struct PipelineInput {
    // The task's own reference to the stopped recording, apart from AppState's last recording.
    std::shared_ptr<audio::RecordingResult const> recording;
    std::string api_base_url;
    std::string selected_text;  // empty when nothing was selected
    focus::Editability editability = focus::Editability::NonEditable;
};

}  // namespace tovi::dictation
