#pragma once
// The web UI's session commands: when one of our own windows has the focus, the hook lets the
// trigger key through and the page drives the dictation with these. Synchronous commands on the
// main thread; they reach the same session routines as the hook.

#include "framework/app.h"

#include <string>

namespace tovi::session {

void frontend_hotkey_pressed_with_selection(framework::AppHandle const& app, std::string const& selected_text,
                                            bool is_editable);
void frontend_hotkey_pressed(framework::AppHandle const& app);
void frontend_hotkey_released(framework::AppHandle const& app);
void frontend_hotkey_cancelled(framework::AppHandle const& app);
void frontend_hands_free_toggle(framework::AppHandle const& app);
void frontend_short_tap_discard(framework::AppHandle const& app);
void cancel_current_recording(framework::AppHandle const& app);
void cancel_handsfree_recording(framework::AppHandle const& app);

// Every Unicode White_Space character off both ends.
std::string trim_white_space(std::string_view text);

}  // namespace tovi::session
