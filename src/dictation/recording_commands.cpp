#include "audio/mute.h"
#include "audio/playback.h"
#include "dictation/dictation.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi::dictation {

std::expected<void, std::string> Dictation::start_recording()
{
    auto& state = *m_state;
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
        muted = true;  // a partial mute is undone as well
        if (auto done = audio::mute_other_apps(m_os.audio_sessions()); !done)
            debug_log(fmt::format("[start_recording] Failed to mute other apps: {}", done.error()));
    }
    (*recorder)->set_app_handle(event_emitter());
    if (auto started = (*recorder)->start_with_bitrate(bitrate); !started) {
        // A recording that never began must not leave other applications silent.
        if (muted)
            (void)audio::unmute_other_apps(m_os.audio_sessions());
        return std::unexpected(started.error().display());
    }
    m_surfaces->show_toast(toast_status::recording);
    emit(hotkey_state_event, "pressed");
    emit(recording_started_event);
    debug_log("[start_recording] Recording started, toast shown");
    return {};
}

std::expected<float, std::string> Dictation::stop_recording()
{
    auto& state = *m_state;
    debug_log("[stop_recording] Start");
    emit(hotkey_state_event, "released");
    auto recorder = state.recorder.lock();
    if (!recorder)
        return std::unexpected(std::string(poisoned_lock_error));
    if (!(*recorder)->is_recording()) {
        debug_log("[stop_recording] Not recording, hiding toast");
        m_surfaces->hide_toast();
        return 0.0f;
    }
    auto stopped = (*recorder)->stop();
    (void)audio::unmute_other_apps(m_os.audio_sessions());
    if (!stopped) {
        auto const text = stopped.error().display();
        m_surfaces->hide_toast();
        emit(recording_error_event, text);
        return std::unexpected(text);
    }
    auto recording = std::make_shared<audio::RecordingResult const>(std::move(*stopped));
    float const duration = recording_duration(*recording);
    debug_log(fmt::format("[stop_recording] Recording stopped: {:.2f}s", duration));
    if (duration < shortest_recording_seconds) {
        debug_log("[stop_recording] Recording too short, hiding toast");
        m_surfaces->hide_toast();
        emit(recording_stopped_event, audio::json_number(duration));
        return duration;
    }
    debug_log(fmt::format("[Toast] update_toast_status(\"{}\")", toast_status::processing));
    emit(toast_status_event, toast_status::processing);
    if (auto debug = state.debug_mode.lock(); debug && **debug) {
        debug_log("[stop_recording] Debug mode: playing recording...");
        audio::spawn_playback(m_threads, m_os.audio_engine(), recording);
    }
    if (auto last = state.last_recording.lock())
        **last = std::move(recording);
    emit(recording_stopped_event, audio::json_number(duration));
    debug_log("[stop_recording] End");
    return duration;
}

}  // namespace tovi::dictation
