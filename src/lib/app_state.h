#pragma once
// The one managed state object of the native core, made once at start-up: what a dictation uses,
// and the shell's own fields. Commands reach it through the framework; threads that hold the
// application handle look it up. Each field has its own lock (or is atomic), and every access
// holds only that lock for a copy or a store.

#include "audio/mic_test.h"
#include "dictation/state.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

using dictation::AudioFormat;
using dictation::default_api_base_url;
using dictation::default_opus_bitrate;
using dictation::is_logged_in;
using dictation::is_recorder_recording;
using dictation::poisoned_lock_error;
using dictation::ResultContent;

std::string_view audio_format_debug_text(AudioFormat format);  // "OggOpus", "Wav"

struct AppState : dictation::DictationState {
    using DictationState::DictationState;

    Guarded<std::optional<std::string>> selected_input_device;
    audio::MicTestSlot mic_test_stop;
    std::atomic<bool> onboarding_mode{false};
};

}  // namespace tovi
