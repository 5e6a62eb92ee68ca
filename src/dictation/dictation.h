#pragma once
// One dictation, from the trigger key to the text in the focused application: the start and end
// routines every path runs (the hook-event handler, the web UI's session commands, the older
// recording commands), and the recognition pipeline that ends it. The program makes one
// Dictation at start-up with everything it touches; the shell reaches it through the
// application's managed state.
//
// The start and end routines run on the caller's thread and block it: a start waits up to 5 s for
// the recorder, an end waits for the recorder's stop and up to 1,500 ms for the selection probe,
// then spawns the pipeline task on the executor without waiting for it.

#include "api/http_client.h"
#include "audio/recorder_types.h"
#include "base/background_threads.h"
#include "base/clock.h"
#include "base/executor.h"
#include "dictation/focus_side.h"
#include "dictation/pipeline.h"
#include "dictation/state.h"
#include "dictation/surfaces.h"
#include "os/services.h"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::dictation {

inline constexpr std::string_view hotkey_state_event = "hotkey-state";
inline constexpr std::string_view recording_started_event = "recording-started";
inline constexpr std::string_view recording_stopped_event = "recording-stopped";
inline constexpr std::string_view recording_cancelled_event = "recording-cancelled";
inline constexpr std::string_view recording_discarded_event = "recording-discarded";
inline constexpr std::string_view audio_duration_info_event = "audio-duration-info";
inline constexpr std::string_view session_start_line = "========== Recording Session Start ==========";
inline constexpr float shortest_recording_seconds = 0.3f;

// The "audio-duration-info" payload: the PCM and Ogg durations and how far they differ.
nlohmann::ordered_json audio_duration_info(audio::RecordingResult const& recording);
// Seconds: samples ÷ rate ÷ channels in 32-bit floating point; 0 without a rate or channels.
float recording_duration(audio::RecordingResult const& recording);

class Dictation : public std::enable_shared_from_this<Dictation> {
public:
    // The services, clock, executor, HTTP client and threads outlive the Dictation; the state and
    // the surfaces are shared with the shell, and a running pipeline task keeps them alive.
    Dictation(os::Services& os, Clock& clock, Executor& executor, api::http::HttpClient& http,
              BackgroundThreads& threads, std::shared_ptr<DictationState> state, std::shared_ptr<Surfaces> surfaces);

    // The focus side and the pipeline starter; tests put doubles here before the first dictation.
    DictationSeams& seams() { return m_seams; }
    DictationState& state() { return *m_state; }

    // The hook and its handler thread (hook_event_handler.cpp). Applies the stored hotkey, starts
    // the keyboard hook and the handler thread; main thread, at set-up.
    void setup_hotkey();
    // At exit: stops the hook and waits for it, which closes the channel and so ends the handler; the
    // recorder stops reporting to the application, unless its lock stays busy until `deadline` (the
    // audio pre-warm may hold it for seconds).
    void stop_hotkey(ExitDeadline deadline);

    // Start and end (dictation.cpp).
    void handle_hotkey_pressed();
    void start_recording_core();
    void handle_hotkey_released();

    // The web UI's session commands (session_commands.cpp): when one of our own windows has the
    // focus, the hook lets the trigger key through and the page drives the dictation with these.
    // Synchronous commands on the main thread.
    void frontend_hotkey_pressed_with_selection(std::string const& selected_text, bool is_editable);
    void frontend_hotkey_pressed();
    void frontend_hotkey_released();
    void frontend_hotkey_cancelled();
    void frontend_hands_free_toggle();
    void frontend_short_tap_discard();
    void cancel_current_recording();
    void cancel_handsfree_recording();

    // The older recording commands (recording_commands.cpp): record and stop without the dictation
    // machinery (no selection, no processing flag, no recognition). The stopped recording becomes
    // the last recording. Synchronous commands on the main thread.
    std::expected<void, std::string> start_recording();
    // The recording's duration in seconds; 0 when nothing was recording.
    std::expected<float, std::string> stop_recording();
    // The recorder's recording flag, read under its mutex.
    std::expected<bool, std::string> is_recording();

    // The recognition pipeline (pipeline.cpp), on a worker of the executor.
    // What a recognition request uses: the shared client, the session, every window's events and
    // the login prompt.
    api::AsrServices asr_services();
    // Success: "pipeline-complete" has been emitted. A failure emitted nothing and showed nothing.
    std::expected<void, DeliveryFailure> run_asr_pipeline(PipelineInput const& input, CancelToken const& cancel);
    // The end every dictation gets: the 90 s limit, breakdowns, the processing flag cleared, stuck
    // keys released, failures shown, the session end line.
    void run_pipeline_task(PipelineInput input, ReleaseStuckKeys const& ensure_hotkey_released);
    // The program's pipeline starter: run_pipeline_task on the executor, with the keyboard hook's
    // release of stuck keys.
    std::expected<void, Error> spawn_pipeline_task(PipelineInput input);

private:
    void emit(std::string_view event, nlohmann::ordered_json payload = nullptr)
    {
        m_surfaces->emit(event, std::move(payload));
    }
    audio::EventEmitter event_emitter();
    void report_durations(audio::RecordingResult const& recording);
    void unmute();
    // "HOOK_STATE={}, by_polling={}, system_alt=(L={}, R={})" for the start and end log lines.
    std::string hook_state_summary();
    // The "shortcut-hint" feature tip that follows a discarded short tap.
    void show_shortcut_hint();
    // For a user who is not signed in: the login prompt, unless it is up already. `reason`, when
    // given, is logged as it shows.
    void ask_to_log_in(std::string_view reason = {});
    // The result window's search answer when it is visible; the callbacks receive the fallback's
    // log lines.
    std::optional<std::string> result_window_fallback(std::function<void()> const& not_visible,
                                                      std::function<void(std::size_t chars)> const& using_text,
                                                      std::function<void(bool is_search)> const& not_using);
    // Stops and drops a running recording. Answers whether one was stopped.
    bool stop_and_discard(std::string_view stopped_line);
    void announce_cancel();
    void show_undelivered(ResultContent const& content);

    friend class HookEventHandler;

    os::Services& m_os;
    Clock& m_clock;
    Executor& m_executor;
    api::http::HttpClient& m_http;
    BackgroundThreads& m_threads;
    std::shared_ptr<DictationState> m_state;
    std::shared_ptr<Surfaces> m_surfaces;
    DictationSeams m_seams;
};

}  // namespace tovi::dictation
