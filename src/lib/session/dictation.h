#pragma once
// Starting and ending a dictation: the routines every start and end path runs (the hook-event
// handler, the web UI's session commands). They run on the caller's thread and block it: a start
// waits up to 5 s for the recorder, an end waits for the recorder's stop and up to 1,500 ms for
// the selection probe, then spawns the pipeline task without waiting for it.

#include "audio/recorder_types.h"
#include "framework/app.h"
#include "lib/app_state.h"

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace tovi::session {

void handle_hotkey_pressed(framework::AppHandle const& app);
void start_recording_core(framework::AppHandle const& app);
void handle_hotkey_released(framework::AppHandle const& app);

// Command: the recorder's recording flag, read under its mutex.
std::expected<bool, std::string> is_recording(AppState& state);

// Shared by the session's modules.
std::size_t char_count(std::string_view utf8);   // characters, not bytes
// The "audio-duration-info" payload: the PCM and Ogg durations and how far they differ.
nlohmann::ordered_json audio_duration_info(audio::RecordingResult const& recording);
// Seconds: samples ÷ rate ÷ channels in 32-bit floating point; 0 without a rate or channels.
float recording_duration(audio::RecordingResult const& recording);
void emit(framework::AppHandle const& app, std::string_view event, nlohmann::ordered_json payload = nullptr);
// "HOOK_STATE={}, by_polling={}, system_alt=(L={}, R={})" for the start and end log lines.
std::string hook_state_summary(framework::AppHandle const& app);
// The "shortcut-hint" feature tip that follows a discarded short tap.
void show_shortcut_hint(framework::AppHandle const& app);
// The result window's search answer when it is visible; `log` receives the fallback's log lines.
std::optional<std::string> result_window_fallback(framework::AppHandle const& app,
                                                  std::function<void()> const& not_visible,
                                                  std::function<void(std::size_t chars)> const& using_text,
                                                  std::function<void(bool is_search)> const& not_using);

inline constexpr std::string_view hotkey_state_event = "hotkey-state";
inline constexpr std::string_view recording_started_event = "recording-started";
inline constexpr std::string_view recording_stopped_event = "recording-stopped";
inline constexpr std::string_view recording_error_event = "recording-error";
inline constexpr std::string_view recording_cancelled_event = "recording-cancelled";
inline constexpr std::string_view recording_discarded_event = "recording-discarded";
inline constexpr std::string_view audio_duration_info_event = "audio-duration-info";
inline constexpr std::string_view session_start_line = "========== Recording Session Start ==========";
inline constexpr float shortest_recording_seconds = 0.3f;

}  // namespace tovi::session
