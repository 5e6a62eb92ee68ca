#pragma once
// What a dictation reads and writes of the program's state: the recorder, the session, the user's
// recording settings, the results and the processing flag. The shell's AppState extends it with
// its own fields. Each field has its own lock (or is atomic), and every access holds only that
// lock for a copy or a store.

#include "api/asr_request.h"
#include "audio/playback.h"
#include "audio/recorder.h"
#include "base/clock.h"
#include "base/guarded.h"
#include "dictation/result_content.h"
#include "os/audio_engine.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::dictation {

// The form in which recordings are uploaded.
using AudioFormat = api::AudioFormat;

// The service's address until the web UI sends the user's: a deployment value, replaced at start.
inline constexpr std::string_view default_api_base_url = "https://api.tovi.invalid";
inline constexpr std::uint32_t default_opus_bitrate = 32000;

inline constexpr std::string_view poisoned_lock_error = "poisoned lock: another task failed inside";

struct DictationState {
    // Starts the recorder thread on `engine`, which must outlive the state.
    explicit DictationState(os::AudioEngine& engine, Clock& clock = system_clock()) : recorder(engine, clock) {}

    Guarded<audio::Recorder> recorder;
    Guarded<std::string> api_base_url{default_api_base_url};
    Guarded<std::optional<std::string>> sid;
    Guarded<std::optional<std::string>> uid;
    audio::LastRecording last_recording;
    Guarded<std::uint32_t> opus_bitrate{default_opus_bitrate};
    Guarded<std::optional<ResultContent>> pending_result;
    Guarded<std::optional<ResultContent>> current_result;
    Guarded<bool> debug_mode{false};
    Guarded<bool> mute_other_audio{true};
    Guarded<AudioFormat> audio_format{AudioFormat::OggOpus};
    std::atomic<bool> is_processing{false};
};

// True exactly when a non-empty session id is stored; a poisoned lock reads as signed out.
bool is_logged_in(DictationState& state);

// Whether the recorder is recording; a poisoned recorder lock reads as not recording.
bool is_recorder_recording(DictationState& state);

}  // namespace tovi::dictation
