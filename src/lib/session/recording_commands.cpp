#include "lib/session/recording_commands.h"

#include "audio/mute.h"
#include "audio/playback.h"
#include "lib/app_state.h"
#include "lib/platform.h"
#include "lib/session/dictation.h"
#include "lib/toast_window.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi::session {
std::expected<void, std::string> start_recording(framework::AppHandle const& app)
{
    auto& state = app_state(app);
    debug_log("[start_recording] Start");
    if (state.is_processing) {
        debug_log("[start_recording] Ignored: previous request still processing");
        return std::unexpected(std::string("Previous request is still processing"));
    }
    // NOTE: a poisoned bit rate falls back to the recorder's default; the historical 64 is below what
    // the encoder accepts.
    std::uint32_t bitrate = default_opus_bitrate;
    if (auto locked = state.opus_bitrate.lock())
        bitrate = **locked;
    debug_log(fmt::format("[start_recording] Using MP3 bitrate: {} kbps", bitrate));

    auto recorder = state.recorder.lock();
    if (!recorder)
        return std::unexpected(std::string(poisoned_lock_error));
    if ((*recorder)->is_recording())
        return {};
    bool muted = false;
    if (auto mute = state.mute_other_audio.lock(); mute && **mute) {
        debug_log("[start_recording] Muting other apps...");
        muted = true;   // a partial mute is undone as well
        if (auto done = audio::mute_other_apps(platform_of(app).os.audio_sessions()); !done)
            debug_log(fmt::format("[start_recording] Failed to mute other apps: {}", done.error()));
    }
    (*recorder)->set_app_handle([app](std::string_view event, nlohmann::ordered_json payload) {
        emit(app, event, std::move(payload));
    });
    if (auto started = (*recorder)->start_with_bitrate(bitrate); !started) {
        // A recording that never began must not leave other applications silent.
        if (muted)
            (void)audio::unmute_other_apps(platform_of(app).os.audio_sessions());
        return std::unexpected(started.error().display());
    }
    show_toast(app, toast_status::recording);
    emit(app, hotkey_state_event, "pressed");
    emit(app, recording_started_event);
    debug_log("[start_recording] Recording started, toast shown");
    return {};
}

std::expected<float, std::string> stop_recording(framework::AppHandle const& app)
{
    auto& state = app_state(app);
    debug_log("[stop_recording] Start");
    emit(app, hotkey_state_event, "released");
    auto recorder = state.recorder.lock();
    if (!recorder)
        return std::unexpected(std::string(poisoned_lock_error));
    if (!(*recorder)->is_recording()) {
        debug_log("[stop_recording] Not recording, hiding toast");
        hide_toast(app);
        return 0.0f;
    }
    auto stopped = (*recorder)->stop();
    (void)audio::unmute_other_apps(platform_of(app).os.audio_sessions());
    if (!stopped) {
        auto const text = stopped.error().display();
        hide_toast(app);
        emit(app, recording_error_event, text);
        return std::unexpected(text);
    }
    auto recording = std::make_shared<audio::RecordingResult const>(std::move(*stopped));
    float const duration = recording_duration(*recording);
    debug_log(fmt::format("[stop_recording] Recording stopped: {:.2f}s", duration));
    if (duration < shortest_recording_seconds) {
        debug_log("[stop_recording] Recording too short, hiding toast");
        hide_toast(app);
        emit(app, recording_stopped_event, audio::json_number(duration));
        return duration;
    }
    debug_log(fmt::format("[Toast] update_toast_status(\"{}\")", toast_status::processing));
    emit(app, toast_status_event, toast_status::processing);
    if (auto debug = state.debug_mode.lock(); debug && **debug) {
        debug_log("[stop_recording] Debug mode: playing recording...");
        audio::spawn_playback(platform_of(app).os.audio_engine(), recording);
    }
    if (auto last = state.last_recording.lock())
        **last = std::move(recording);
    emit(app, recording_stopped_event, audio::json_number(duration));
    debug_log("[stop_recording] End");
    return duration;
}

}  // namespace tovi::session
