#include "dictation/dictation.h"

#include "audio/mute.h"
#include "audio/playback.h"
#include "base/utf8.h"
#include "hook/keyboard_hook.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi::dictation {
namespace {

using audio::RecorderError;

constexpr std::uint32_t poisoned_bitrate_fallback = 24000;
constexpr auto probe_poll = std::chrono::milliseconds(5);
constexpr std::int64_t probe_limit_ms = 1500;
constexpr std::int64_t probe_wait_worth_logging_ms = 10;
constexpr double mismatch_ratio = 0.2;
constexpr double error_tip_width = 360, error_tip_height = 100;
constexpr double shortcut_hint_width = 440, shortcut_hint_height = 100;

std::optional<std::string_view> error_tip(RecorderError const& error)
{
    switch (error.kind()) {
    case RecorderError::Kind::NoInputDevice: return "mic-device-error";
    case RecorderError::Kind::DefaultConfig: return "mic-config-error";
    case RecorderError::Kind::BuildStream:
    case RecorderError::Kind::PlayStream: return "mic-busy-error";
    default: return std::nullopt;
    }
}

}  // namespace

Dictation::Dictation(os::Services& os, Clock& clock, Executor& executor, api::http::HttpClient& http,
                     BackgroundThreads& threads, std::shared_ptr<DictationState> state,
                     std::shared_ptr<Surfaces> surfaces)
    : m_os(os), m_clock(clock), m_executor(executor), m_http(http), m_threads(threads), m_state(std::move(state)),
      m_surfaces(std::move(surfaces)), m_seams{std::make_shared<FocusModule>(os, clock), [this](PipelineInput input) {
                                                   return spawn_pipeline_task(std::move(input));
                                               }}
{
}

audio::EventEmitter Dictation::event_emitter()
{
    return [surfaces = m_surfaces](std::string_view event, nlohmann::ordered_json payload) {
        surfaces->emit(event, std::move(payload));
    };
}

void Dictation::report_durations(audio::RecordingResult const& recording)
{
    auto info = audio_duration_info(recording);
    debug_log(fmt::format("[handle_hotkey_released] Duration diagnostics: pcm={}ms, ogg={}ms, diff={}ms ({}%)",
                          recording.pcm_duration_ms, recording.ogg_duration_ms, info["diff_ms"].get<std::uint64_t>(),
                          info["diff_ratio_percent"].get<std::string>()));
    emit(audio_duration_info_event, std::move(info));
}

nlohmann::ordered_json audio_duration_info(audio::RecordingResult const& recording)
{
    auto const pcm = recording.pcm_duration_ms, ogg = recording.ogg_duration_ms;
    auto const diff = pcm > ogg ? pcm - ogg : ogg - pcm;
    double const ratio = pcm == 0 ? 0.0 : static_cast<double>(diff) / static_cast<double>(pcm);
    return {
        {"pcm_duration_ms", pcm},
        {"ogg_duration_ms", ogg},
        {"diff_ms", diff},
        {"diff_ratio_percent", fmt::format("{:.1f}", ratio * 100)},
        {"sample_rate", recording.sample_rate},
        {"channels", recording.channels},
        {"sample_count", recording.samples.size()},
        {"ogg_size_bytes", recording.ogg_data.size()},
        {"wav_size_estimate", recording.wav_size_estimate},
        {"has_mismatch", ratio > mismatch_ratio},
    };
}

namespace {

// Polls the probe's done flag on the clock; the probe runs on its own thread.
void wait_for_selection_probe(FocusSide& focus, Clock& clock)
{
    auto const started = clock.steady_now();
    auto const waited_ms = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.steady_now() - started).count();
    };
    while (!focus.selection_probe_done()) {
        if (waited_ms() >= probe_limit_ms) {
            debug_log(
                fmt::format("[handle_hotkey_released] WARNING: Selection probe timed out after {}ms, using defaults",
                            probe_limit_ms));
            break;
        }
        clock.sleep_for(probe_poll);
    }
    if (auto const waited = waited_ms(); waited > probe_wait_worth_logging_ms)
        debug_log(fmt::format("[handle_hotkey_released] Waited {}ms for selection probe to complete", waited));
}

}  // namespace

void Dictation::unmute() { (void)audio::unmute_other_apps(m_os.audio_sessions()); }

float recording_duration(audio::RecordingResult const& recording)
{
    if (recording.sample_rate == 0 || recording.channels == 0)
        return 0.0f;
    return static_cast<float>(recording.samples.size()) / static_cast<float>(recording.sample_rate) /
           static_cast<float>(recording.channels);
}

void Dictation::ask_to_log_in(std::string_view reason)
{
    if (m_surfaces->login_prompt_showing())
        return;
    if (!reason.empty())
        debug_log(reason);
    m_surfaces->show_login_prompt();
}

void Dictation::show_shortcut_hint()
{
    m_surfaces->show_feature_tip("shortcut-hint", shortcut_hint_width, shortcut_hint_height);
}

std::string Dictation::hook_state_summary()
{
    auto& input = m_os.input();
    auto const& globals = hook::hook_globals();
    return fmt::format("HOOK_STATE={}, by_polling={}, system_alt=(L={}, R={})",
                       hook::hook_state_name(globals.hook_state), globals.by_frontend.load(),
                       input.async_key_state(os::vk::left_menu) < 0, input.async_key_state(os::vk::right_menu) < 0);
}

std::optional<std::string> Dictation::result_window_fallback(std::function<void()> const& not_visible,
                                                             std::function<void(std::size_t chars)> const& using_text,
                                                             std::function<void(bool is_search)> const& not_using)
{
    if (!m_surfaces->result_window_visible()) {
        not_visible();
        return std::nullopt;
    }
    auto content = m_state->current_result.lock();
    if (!content || !**content)
        return std::nullopt;
    auto const& result = ***content;
    if (result.is_search && !result.text.empty()) {
        using_text(utf8::count(result.text));
        return result.text;
    }
    not_using(result.is_search);
    return std::nullopt;
}

void Dictation::handle_hotkey_pressed()
{
    auto& state = *m_state;
    if (!is_logged_in(state)) {
        ask_to_log_in("[handle_hotkey_pressed] User not logged in, showing login prompt");
        return;
    }
    if (state.is_processing) {
        debug_log("[handle_hotkey_pressed] Ignored: previous request still processing");
        return;
    }
    debug_log(session_start_line);
    debug_log(fmt::format("[handle_hotkey_pressed] Start | {}", hook_state_summary()));
    auto& focus = *m_seams.focus;
    focus.record_foreground_window();
    auto fallback = result_window_fallback(
        [] { debug_log("[handle_hotkey_pressed] Result window not visible, no fallback"); },
        [](std::size_t chars) {
            debug_log(
                fmt::format("[handle_hotkey_pressed] Result window visible with is_search=true, text={} chars", chars));
        },
        [](bool is_search) {
            debug_log(fmt::format(
                "[handle_hotkey_pressed] Result window visible but is_search={}, not using as fallback", is_search));
        });
    focus.reset_probe_stores();
    focus.start_selection_probe(std::move(fallback));
    start_recording_core();
}

void Dictation::start_recording_core()
{
    auto& state = *m_state;
    auto& hands_free = hook::hook_globals().hands_free;
    emit(hotkey_state_event, hands_free ? "hands-free-pressed" : "pressed");
    debug_log("[start_recording_core] Getting recorder lock...");
    std::uint32_t bitrate = poisoned_bitrate_fallback;
    if (auto locked = state.opus_bitrate.lock())
        bitrate = **locked;
    debug_log(fmt::format("[start_recording_core] Using Opus bitrate: {} bps", bitrate));

    [&] {
        auto recorder = state.recorder.lock();
        if (!recorder) {
            debug_log("[start_recording_core] ERROR: Failed to get recorder lock");
            return;
        }
        bool const already = (*recorder)->is_recording();
        debug_log(fmt::format("[start_recording_core] Got recorder lock, is_recording={}", already));
        if (already)
            return;
        bool muted = false;
        if (auto mute = state.mute_other_audio.lock(); mute && **mute) {
            debug_log("[start_recording_core] Muting other apps...");
            auto const result = audio::mute_other_apps(m_os.audio_sessions());
            muted = true;
            debug_log(result ? std::string("[start_recording_core] Mute OK")
                             : fmt::format("[start_recording_core] Failed to mute other apps: {}", result.error()));
        }
        (*recorder)->set_app_handle(event_emitter());
        debug_log(fmt::format("[start_recording_core] Calling recorder.start_with_bitrate({})...", bitrate));
        auto const started = (*recorder)->start_with_bitrate(bitrate);
        if (started) {
            debug_log("[start_recording_core] recorder.start() returned OK");
            m_surfaces->hide_feature_tip();
            auto const status = hands_free ? toast_status::recording_handsfree : toast_status::recording;
            debug_log(fmt::format("[start_recording_core] Showing toast (status={})...", status));
            m_surfaces->show_toast(status);
            debug_log("[start_recording_core] Emitting recording-started event");
            emit(recording_started_event);
            return;
        }
        auto const text = started.error().display();
        debug_log(fmt::format("[start_recording_core] ERROR: Failed to start recording: {}", text));
        emit(recording_error_event, text);
        m_surfaces->hide_toast();
        hands_free = false;
        // NOTE: a failed start gives back what it took: other applications' sound, and the
        // hook's active press, so that nothing waits for a recording that never began.
        if (muted)
            unmute();
        hook::reset_all_state();
        if (auto const tip = error_tip(started.error()))
            m_surfaces->show_feature_tip(*tip, error_tip_width, error_tip_height);
    }();
    debug_log("[start_recording_core] End");
}

void Dictation::handle_hotkey_released()
{
    auto& state = *m_state;
    debug_log(fmt::format("[handle_hotkey_released] Start | {}", hook_state_summary()));
    hook::hook_globals().hands_free = false;
    emit(hotkey_state_event, "released");

    debug_log("[handle_hotkey_released] Getting recorder lock...");
    std::optional<std::expected<audio::RecordingResult, RecorderError>> stopped;
    if (auto recorder = state.recorder.lock(); !recorder) {
        debug_log("[handle_hotkey_released] ERROR: Failed to get recorder lock");
    } else {
        bool const recording = (*recorder)->is_recording();
        debug_log(fmt::format("[handle_hotkey_released] Got lock, is_recording={}", recording));
        if (recording) {
            debug_log("[handle_hotkey_released] Calling recorder.stop()...");
            stopped = (*recorder)->stop();
            unmute();
        }
    }
    if (!stopped) {
        debug_log("[handle_hotkey_released] No recording in progress, hiding toast");
        m_surfaces->hide_toast();
        emit(recording_cancelled_event);
        return;
    }
    if (!*stopped) {
        auto const text = stopped->error().display();
        debug_log(fmt::format("[handle_hotkey_released] ERROR: Failed to stop recording: {}", text));
        m_surfaces->hide_toast();
        emit(recording_error_event, text);
        return;
    }
    auto recording = std::make_shared<audio::RecordingResult const>(std::move(**stopped));
    float const duration = recording_duration(*recording);
    debug_log(fmt::format("[handle_hotkey_released] Recording stopped: {:.2f}s, {} samples", duration,
                          recording->samples.size()));
    report_durations(*recording);
    if (duration < shortest_recording_seconds) {
        debug_log("[handle_hotkey_released] Recording too short, hiding toast");
        m_surfaces->hide_toast();
        emit(recording_stopped_event, audio::json_number(duration));
        return;
    }

    m_surfaces->show_toast(toast_status::processing);
    state.is_processing = true;
    debug_log("[handle_hotkey_released] is_processing = true (ASR pipeline started)");
    if (auto debug = state.debug_mode.lock(); debug && **debug) {
        debug_log("[handle_hotkey_released] Debug mode: playing recording...");
        audio::spawn_playback(m_threads, m_os.audio_engine(), recording);
    }
    if (auto last = state.last_recording.lock())
        **last = recording;
    emit(recording_stopped_event, audio::json_number(duration));

    auto& seams = m_seams;
    wait_for_selection_probe(*seams.focus, m_clock);
    auto selected = seams.focus->take_selected_text();
    auto const editability = seams.focus->probed_editability();
    debug_log(fmt::format("[handle_hotkey_released] Pipeline inputs: selected_text={} chars, editability={}",
                          utf8::count(selected), editability_name(editability)));
    std::string api_base_url(default_api_base_url);
    if (auto url = state.api_base_url.lock())
        api_base_url = **url;

    auto spawned = seams.start_pipeline(
        PipelineInput{std::move(recording), std::move(api_base_url), std::move(selected), editability});
    if (!spawned) {
        // NOTE: nobody else would clear the flag, and every later dictation would be refused.
        debug_log(
            fmt::format("[handle_hotkey_released] ERROR: Failed to start the pipeline: {}", spawned.error().text()));
        state.is_processing = false;
        m_surfaces->hide_toast();
        emit(recording_error_event, spawned.error().text());
        return;
    }
    debug_log("[handle_hotkey_released] End (pipeline spawned)");
}

std::expected<bool, std::string> Dictation::is_recording()
{
    auto recorder = m_state->recorder.lock();
    if (!recorder)
        return std::unexpected(std::string(poisoned_lock_error));
    return (*recorder)->is_recording();
}

}  // namespace tovi::dictation
