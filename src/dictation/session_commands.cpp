#include "dictation/session_commands.h"

#include "audio/mute.h"
#include "base/utf8.h"
#include "dictation/dictation.h"
#include "hook/keyboard_hook.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>

namespace tovi::dictation {
namespace {

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string trim_white_space(std::string_view text)
{
    std::size_t begin = 0, end = 0, at = 0;
    bool seen = false;
    while (at < text.size()) {
        auto const [c, length] = utf8::decode(text, at);
        if (!is_white_space(c)) {
            if (!seen)
                begin = at;
            seen = true;
            end = at + length;
        }
        at += length;
    }
    return seen ? std::string(text.substr(begin, end - begin)) : std::string();
}

// Stops and drops a running recording. Answers whether one was stopped.
bool Dictation::stop_and_discard(std::string_view stopped_line)
{
    auto recorder = m_state->recorder.lock();
    if (!recorder || !(*recorder)->is_recording())
        return false;
    (void)(*recorder)->stop();
    if (!stopped_line.empty())
        debug_log(stopped_line);
    (void)audio::unmute_other_apps(m_os.audio_sessions());
    return true;
}

void Dictation::announce_cancel()
{
    emit(hotkey_state_event, "cancelled");
    emit(recording_cancelled_event);
    m_surfaces->hide_toast();
}

void Dictation::frontend_hotkey_pressed_with_selection(std::string const& selected_text, bool is_editable)
{
    auto& state = *m_state;
    if (state.is_processing) {
        debug_log("[Frontend] Hotkey pressed (with selection) ignored: previous request still processing");
        return;
    }
    debug_log(session_start_line);
    debug_log(fmt::format(
        "[Frontend] Hotkey pressed (with JS selection) from frontend | {}, selection={} chars, is_editable={}",
        hook_state_summary(), utf8::count(selected_text), is_editable));
    if (!is_logged_in(state)) {
        ask_to_log_in("[Frontend] User not logged in, showing login prompt");
        return;
    }
    auto& focus = *m_seams.focus;
    auto const editability = is_editable ? Editability::Confirmed : Editability::NonEditable;
    focus.set_probed_editability(editability);
    debug_log(fmt::format("[Frontend] Editability set to {} based on frontend is_editable={}",
                          editability_name(editability), is_editable));
    hook::set_state_recording_by_frontend(m_clock);
    focus.record_foreground_window();

    std::optional<std::string> selection;
    if (auto trimmed = trim_white_space(selected_text); !trimmed.empty()) {
        debug_log(fmt::format("[Frontend] Using JS selected text ({} chars)", utf8::count(trimmed)));
        debug_log(fmt::format("[Frontend] Selected text length: {} chars", utf8::count(trimmed)));
        selection = std::move(trimmed);
    } else {
        selection = result_window_fallback(
            [] { debug_log("[Frontend] JS selection empty, Result window not visible"); },
            [](std::size_t chars) {
                debug_log(fmt::format(
                    "[Frontend] JS selection empty, using Result window text ({} chars) as is_search=true", chars));
            },
            [](bool is_search) {
                debug_log(fmt::format("[Frontend] JS selection empty, Result visible but is_search={}, not using",
                                      is_search));
            });
    }
    focus.store_selected_text(std::move(selection));
    start_recording_core();
}

void Dictation::frontend_hotkey_pressed()
{
    if (m_state->is_processing) {
        debug_log("[Frontend] Hotkey pressed ignored: previous request still processing");
        return;
    }
    debug_log(fmt::format("[Frontend] Hotkey pressed from frontend | {}", hook_state_summary()));
    hook::set_state_recording_by_frontend(m_clock);
    handle_hotkey_pressed();
}

void Dictation::frontend_hotkey_released()
{
    if (m_state->is_processing) {
        debug_log("[Frontend] Hotkey released ignored: previous request still processing");
        return;
    }
    debug_log(fmt::format("[Frontend] Hotkey released from frontend | {}", hook_state_summary()));
    hook::reset_all_state();
    handle_hotkey_released();
}

void Dictation::frontend_hotkey_cancelled()
{
    if (m_state->is_processing) {
        debug_log("[Frontend] Hotkey cancelled ignored: previous request still processing");
        return;
    }
    auto const& globals = hook::hook_globals();
    debug_log(fmt::format("[Frontend] Hotkey cancelled from frontend | HOOK_STATE={}, by_polling={}",
                          hook::hook_state_name(globals.hook_state), globals.by_frontend.load()));
    debug_log("[handle_hotkey_cancelled] Recording cancelled - other key pressed");
    // NOTE: a cancelled recording leaves hands-free mode too; otherwise the next press would be read
    // as the end of a hands-free recording that no longer exists.
    hook::hook_globals().hands_free = false;
    emit(hotkey_state_event, "cancelled");
    emit(recording_cancelled_event);
    stop_and_discard("[handle_hotkey_cancelled] Recording stopped and discarded");
    m_surfaces->hide_toast();
}

void Dictation::frontend_hands_free_toggle()
{
    auto& state = *m_state;
    auto& hands_free = hook::hook_globals().hands_free;
    if (hands_free) {
        debug_log("[Frontend] frontend_hands_free_toggle → exiting hands-free");
        hands_free = false;
        hook::reset_all_state();
        handle_hotkey_released();
        return;
    }
    if (!is_logged_in(state)) {
        ask_to_log_in();
        return;
    }
    if (state.is_processing) {
        debug_log("[Frontend] frontend_hands_free_toggle ignored: processing");
        return;
    }
    debug_log("[Frontend] frontend_hands_free_toggle → entering hands-free");
    hands_free = true;
    hook::set_state_recording_by_frontend(m_clock);
    if (!is_recorder_recording(state)) {
        handle_hotkey_pressed();
        return;
    }
    debug_log("[Frontend] frontend_hands_free_toggle → already recording, smooth transition");
    emit(hotkey_state_event, "hands-free-pressed");
    m_surfaces->show_toast(toast_status::recording_handsfree);
}

void Dictation::frontend_short_tap_discard()
{
    debug_log("[Frontend] frontend_short_tap_discard: stopping recorder (skip ASR) + showing hint");
    if (!stop_and_discard({}))
        (void)audio::unmute_other_apps(m_os.audio_sessions());
    hook::hook_globals().hands_free = false;
    hook::reset_all_state();
    emit(hotkey_state_event, "released");
    emit(recording_discarded_event);
    m_surfaces->hide_toast();
    show_shortcut_hint();
}

void Dictation::cancel_current_recording()
{
    debug_log("[cancel_current_recording] User requested cancel via Toast close button");
    hook::force_release_hotkey(m_os.input());
    stop_and_discard("[cancel_current_recording] Recording stopped and discarded");
    hook::hook_globals().hands_free = false;  // NOTE: as for frontend_hotkey_cancelled
    announce_cancel();
    debug_log("[cancel_current_recording] Cancel completed");
}

void Dictation::cancel_handsfree_recording()
{
    debug_log("[cancel_handsfree_recording] User cancelled hands-free via toast X button");
    stop_and_discard("[cancel_handsfree_recording] Recording stopped and discarded");
    hook::hook_globals().hands_free = false;
    hook::force_release_hotkey(m_os.input());
    announce_cancel();
    debug_log("[cancel_handsfree_recording] Cancel completed");
}

}  // namespace tovi::dictation
