#include "lib/session/session_commands.h"

#include "audio/mute.h"
#include "hook/keyboard_hook.h"
#include "lib/app_state.h"
#include "lib/login_prompt.h"
#include "lib/platform.h"
#include "lib/session/dictation.h"
#include "lib/session/seams.h"
#include "lib/toast_window.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>

namespace tovi::session {
namespace {

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the code point that starts at `at`; answers it and its length in bytes.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at)
{
    auto const lead = static_cast<unsigned char>(text[at]);
    std::size_t const length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size())
        return {0xFFFD, 1};
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return {c, length};
}

}  // namespace

std::string trim_white_space(std::string_view text)
{
    std::size_t begin = 0, end = 0, at = 0;
    bool seen = false;
    while (at < text.size()) {
        auto const [c, length] = decode(text, at);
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

namespace {

// Stops and drops a running recording. Answers whether one was stopped.
bool stop_and_discard(framework::AppHandle const& app, std::string_view stopped_line)
{
    auto recorder = app_state(app).recorder.lock();
    if (!recorder || !(*recorder)->is_recording())
        return false;
    (void)(*recorder)->stop();
    if (!stopped_line.empty())
        debug_log(stopped_line);
    (void)audio::unmute_other_apps(platform_of(app).os.audio_sessions());
    return true;
}

void announce_cancel(framework::AppHandle const& app)
{
    emit(app, hotkey_state_event, "cancelled");
    emit(app, recording_cancelled_event);
    hide_toast(app);
}

}  // namespace

void frontend_hotkey_pressed_with_selection(framework::AppHandle const& app, std::string const& selected_text,
                                            bool is_editable)
{
    auto& state = app_state(app);
    if (state.is_processing) {
        debug_log("[Frontend] Hotkey pressed (with selection) ignored: previous request still processing");
        return;
    }
    debug_log(session_start_line);
    debug_log(fmt::format("[Frontend] Hotkey pressed (with JS selection) from frontend | {}, selection={} chars, is_editable={}",
                          hook_state_summary(app), char_count(selected_text), is_editable));
    if (!is_logged_in(state)) {
        if (LOGIN_PROMPT_SHOWING)
            return;
        debug_log("[Frontend] User not logged in, showing login prompt");
        show_login_prompt(app);
        return;
    }
    auto& focus = *session_seams(app).focus;
    auto const editability = is_editable ? Editability::Confirmed : Editability::NonEditable;
    focus.set_probed_editability(editability);
    debug_log(fmt::format("[Frontend] Editability set to {} based on frontend is_editable={}",
                          editability_name(editability), is_editable));
    hook::set_state_recording_by_frontend(platform_of(app).clock);
    focus.record_foreground_window();

    std::optional<std::string> selection;
    if (auto trimmed = trim_white_space(selected_text); !trimmed.empty()) {
        debug_log(fmt::format("[Frontend] Using JS selected text ({} chars)", char_count(trimmed)));
        debug_log(fmt::format("[Frontend] Selected text length: {} chars", char_count(trimmed)));
        selection = std::move(trimmed);
    } else {
        selection = result_window_fallback(
            app, [] { debug_log("[Frontend] JS selection empty, Result window not visible"); },
            [](std::size_t chars) {
                debug_log(fmt::format("[Frontend] JS selection empty, using Result window text ({} chars) as is_search=true",
                                      chars));
            },
            [](bool is_search) {
                debug_log(fmt::format("[Frontend] JS selection empty, Result visible but is_search={}, not using", is_search));
            });
    }
    focus.store_selected_text(std::move(selection));
    start_recording_core(app);
}

void frontend_hotkey_pressed(framework::AppHandle const& app)
{
    if (app_state(app).is_processing) {
        debug_log("[Frontend] Hotkey pressed ignored: previous request still processing");
        return;
    }
    debug_log(fmt::format("[Frontend] Hotkey pressed from frontend | {}", hook_state_summary(app)));
    hook::set_state_recording_by_frontend(platform_of(app).clock);
    handle_hotkey_pressed(app);
}

void frontend_hotkey_released(framework::AppHandle const& app)
{
    if (app_state(app).is_processing) {
        debug_log("[Frontend] Hotkey released ignored: previous request still processing");
        return;
    }
    debug_log(fmt::format("[Frontend] Hotkey released from frontend | {}", hook_state_summary(app)));
    hook::reset_all_state();
    handle_hotkey_released(app);
}

void frontend_hotkey_cancelled(framework::AppHandle const& app)
{
    if (app_state(app).is_processing) {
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
    emit(app, hotkey_state_event, "cancelled");
    emit(app, recording_cancelled_event);
    stop_and_discard(app, "[handle_hotkey_cancelled] Recording stopped and discarded");
    hide_toast(app);
}

void frontend_hands_free_toggle(framework::AppHandle const& app)
{
    auto& state = app_state(app);
    auto& hands_free = hook::hook_globals().hands_free;
    if (hands_free) {
        debug_log("[Frontend] frontend_hands_free_toggle → exiting hands-free");
        hands_free = false;
        hook::reset_all_state();
        handle_hotkey_released(app);
        return;
    }
    if (!is_logged_in(state)) {
        if (!LOGIN_PROMPT_SHOWING)
            show_login_prompt(app);
        return;
    }
    if (state.is_processing) {
        debug_log("[Frontend] frontend_hands_free_toggle ignored: processing");
        return;
    }
    debug_log("[Frontend] frontend_hands_free_toggle → entering hands-free");
    hands_free = true;
    hook::set_state_recording_by_frontend(platform_of(app).clock);
    if (!is_recorder_recording(state)) {
        handle_hotkey_pressed(app);
        return;
    }
    debug_log("[Frontend] frontend_hands_free_toggle → already recording, smooth transition");
    emit(app, hotkey_state_event, "hands-free-pressed");
    show_toast(app, toast_status::recording_handsfree);
}

void frontend_short_tap_discard(framework::AppHandle const& app)
{
    debug_log("[Frontend] frontend_short_tap_discard: stopping recorder (skip ASR) + showing hint");
    if (!stop_and_discard(app, {}))
        (void)audio::unmute_other_apps(platform_of(app).os.audio_sessions());
    hook::hook_globals().hands_free = false;
    hook::reset_all_state();
    emit(app, hotkey_state_event, "released");
    emit(app, recording_discarded_event);
    hide_toast(app);
    show_shortcut_hint(app);
}

void cancel_current_recording(framework::AppHandle const& app)
{
    debug_log("[cancel_current_recording] User requested cancel via Toast close button");
    hook::force_release_hotkey(platform_of(app).os.input());
    stop_and_discard(app, "[cancel_current_recording] Recording stopped and discarded");
    hook::hook_globals().hands_free = false;   // NOTE: as for frontend_hotkey_cancelled
    announce_cancel(app);
    debug_log("[cancel_current_recording] Cancel completed");
}

void cancel_handsfree_recording(framework::AppHandle const& app)
{
    debug_log("[cancel_handsfree_recording] User cancelled hands-free via toast X button");
    stop_and_discard(app, "[cancel_handsfree_recording] Recording stopped and discarded");
    hook::hook_globals().hands_free = false;
    hook::force_release_hotkey(platform_of(app).os.input());
    announce_cancel(app);
    debug_log("[cancel_handsfree_recording] Cancel completed");
}

}  // namespace tovi::session
