#pragma once
// The one managed state object of the native core, made once at start-up. Commands reach it through
// the framework; threads that hold the application handle look it up. Each field has its own lock
// (or is atomic), and every access holds only that lock for a copy or a store.

#include "api/asr_request.h"
#include "audio/mic_test.h"
#include "audio/playback.h"
#include "audio/recorder.h"
#include "base/clock.h"
#include "base/guarded.h"
#include "lib/result_content.h"
#include "os/audio_engine.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

// The form in which recordings are uploaded.
using AudioFormat = api::AudioFormat;
std::string_view audio_format_debug_text(AudioFormat format);   // "OggOpus", "Wav"

// The service's address until the web UI sends the user's: a deployment value, replaced at start.
inline constexpr std::string_view default_api_base_url = "https://api.tovi.invalid";
inline constexpr std::uint32_t default_opus_bitrate = 32000;

inline constexpr std::string_view poisoned_lock_error = "poisoned lock: another task failed inside";

struct AppState {
    // Starts the recorder thread on `engine`, which must outlive the state.
    explicit AppState(os::AudioEngine& engine, Clock& clock = system_clock()) : recorder(engine, clock) {}

    Guarded<audio::Recorder> recorder;
    Guarded<std::string> api_base_url{default_api_base_url};
    Guarded<std::optional<std::string>> selected_input_device;
    Guarded<std::optional<std::string>> sid;
    Guarded<std::optional<std::string>> uid;
    audio::LastRecording last_recording;
    Guarded<std::uint32_t> opus_bitrate{default_opus_bitrate};
    Guarded<std::optional<ResultContent>> pending_result;
    Guarded<std::optional<ResultContent>> current_result;
    audio::MicTestSlot mic_test_stop;
    Guarded<bool> debug_mode{false};
    Guarded<bool> mute_other_audio{true};
    Guarded<AudioFormat> audio_format{AudioFormat::OggOpus};
    std::atomic<bool> is_processing{false};
    std::atomic<bool> onboarding_mode{false};
};

// True exactly when a non-empty session id is stored; a poisoned lock reads as signed out.
bool is_logged_in(AppState& state);

// Whether the recorder is recording; a poisoned recorder lock reads as not recording.
bool is_recorder_recording(AppState& state);

}  // namespace tovi
