#include "dictation/hook_event_handler.h"

#include "audio/mute.h"
#include "dictation/dictation.h"
#include "hook/hotkey_state.h"
#include "hook/keyboard_hook.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <cstdio>

namespace tovi::dictation {
namespace {

using hook::HookEvent;

constexpr std::string_view hook_failed_text = "Hotkey hook installation failed. Please restart the application.";

std::int64_t whole_ms(Clock::Duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

}  // namespace

void HookEventHandler::run(hook::HookEventReceiver& receiver)
{
    debug_log("[HookWindows] Event handler thread started (immediate recording + hands-free mode)");
    for (;;) {
        auto const received = m_deferred_release
                                  ? receiver.receive_until(m_clock, m_clock.steady_now() + hold_back_poll)
                                  : receiver.receive();
        if (received.status == hook::HookEventReceiver::Status::Closed)
            break;
        expire_held_back_tap();
        if (received.status == hook::HookEventReceiver::Status::Event) {
            debug_log(fmt::format("[HookWindows] Received event: {}", hook::debug_text(received.event)));
            handle(received.event);
        }
    }
    debug_log("[HookWindows] Event handler thread ended");
}

bool HookEventHandler::recorder_recording() const { return is_recorder_recording(m_dictation.state()); }

void HookEventHandler::expire_held_back_tap()
{
    if (!m_deferred_release || m_clock.steady_now() - *m_deferred_release < short_tap_hold_back)
        return;
    m_recording_by_handler = false;
    if (auto recorder = m_dictation.state().recorder.lock(); recorder && (*recorder)->is_recording())
        (void)(*recorder)->stop();  // the tap's recording is dropped: no recognition, not kept
    (void)audio::unmute_other_apps(m_dictation.m_os.audio_sessions());
    hook::hook_globals().hands_free = false;
    m_dictation.emit(hotkey_state_event, "released");
    m_dictation.m_surfaces->hide_toast();
    m_dictation.show_shortcut_hint();
    m_deferred_release.reset();
}

void HookEventHandler::handle(HookEvent const& event)
{
    switch (event.kind) {
    case HookEvent::Kind::HotkeyDown: hotkey_down(); break;
    case HookEvent::Kind::HotkeyUp: hotkey_up(event.held_ms, event.by_frontend); break;
    case HookEvent::Kind::HookFailed:
        debug_log("[HookWindows] ERROR: Hook installation failed!");
        m_dictation.emit("hotkey-hook-status", "failed");
        m_dictation.emit(recording_error_event, hook_failed_text);
        break;
    case HookEvent::Kind::HookInstalled:
        debug_log("[HookWindows] Hook successfully installed");
        m_dictation.emit("hotkey-hook-status", "installed");
        break;
    }
}

void HookEventHandler::start_dictation()
{
    m_recording_by_handler = true;
    m_dictation.handle_hotkey_pressed();
    m_recording_by_handler = recorder_recording();
}

void HookEventHandler::hotkey_down()
{
    auto& state = m_dictation.state();
    auto& hands_free = hook::hook_globals().hands_free;
    if (state.is_processing) {
        debug_log("[HookWindows] HotkeyDown ignored: previous request still processing");
        return;
    }
    if (hands_free) {
        debug_log("[HookWindows] HotkeyDown while hands-free active → exiting hands-free");
        hands_free = false;
        m_recording_by_handler = false;
        m_dictation.handle_hotkey_released();
        return;
    }
    auto const now = m_clock.steady_now();
    if (m_last_short_release && now - *m_last_short_release < double_tap_window) {
        debug_log(fmt::format("[HookWindows] Double-tap detected ({}ms since last short release) → entering hands-free",
                              whole_ms(now - *m_last_short_release)));
        if (!is_logged_in(state)) {
            m_dictation.ask_to_log_in();
        } else {
            hands_free = true;
            if (m_deferred_release && recorder_recording()) {
                debug_log("[HookWindows] Seamless transition: deferred release cancelled, continuing recording in "
                          "hands-free");
                m_dictation.emit(hotkey_state_event, "hands-free-pressed");
                m_dictation.m_surfaces->show_toast(toast_status::recording_handsfree);
            } else {
                debug_log(
                    "[HookWindows] Seamless transition skipped: recorder not actually running, attempting fresh start");
                start_dictation();
            }
        }
        m_deferred_release.reset();
        m_last_short_release.reset();
        return;
    }
    if (!is_logged_in(state)) {
        m_dictation.ask_to_log_in("[HookWindows] User not logged in, showing login prompt");
        return;
    }
    start_dictation();
    debug_log(fmt::format("[HookWindows] HotkeyDown: recording started immediately (is_recording={})",
                          m_recording_by_handler));
}

void HookEventHandler::hotkey_up(std::uint64_t held_ms, bool by_frontend)
{
    auto& hands_free = hook::hook_globals().hands_free;
    debug_log(fmt::format("[HookWindows] HotkeyUp: held={}ms, is_recording={}, by_frontend={}, hands_free={}", held_ms,
                          m_recording_by_handler, by_frontend, hands_free.load()));
    if (hands_free) {
        debug_log("[HookWindows] HotkeyUp ignored: hands-free mode active");
        return;
    }
    if (m_recording_by_handler) {
        if (held_ms >= static_cast<std::uint64_t>(long_press.count())) {
            m_recording_by_handler = false;
            m_last_short_release.reset();
            m_dictation.handle_hotkey_released();
        } else {
            m_deferred_release = m_last_short_release = m_clock.steady_now();
            debug_log("[HookWindows] Short tap: deferring release for double-tap detection");
        }
        return;
    }
    if (!by_frontend)
        return;
    if (held_ms > stale_frontend_release_ms) {
        debug_log(fmt::format(
            "[HookWindows] Stale frontend keyup ({}ms held), recording was already cancelled — skipping", held_ms));
        return;
    }
    debug_log("[HookWindows] Frontend-started recording released outside app, stopping recording");
    m_recording_by_handler = false;
    m_dictation.handle_hotkey_released();
}

void Dictation::setup_hotkey()
{
    auto const config = hook::load_hotkey_config();
    auto const display = hook::hotkey_display_string(config);
    std::fprintf(stderr, "[DIAG] setup_hotkey called, config=%s, is_legacy=%s\n", display.c_str(),
                 config.is_legacy() ? "true" : "false");
    debug_log(fmt::format("[App] Setting up keyboard listener for hotkey: {}", display));
    hook::set_hotkey(config);
    auto receiver = std::make_shared<hook::HookEventReceiver>(hook::start_hook(m_os, m_clock));
    // NOTE: kept with the program's threads rather than detached, so that exit waits for it and it
    // never outlives the state it touches; it ends when stop_hotkey closes the channel.
    m_threads.start([self = shared_from_this(), receiver](StopSignal const&) {
        try {
            HookEventHandler(*self, self->m_clock).run(*receiver);
        } catch (std::exception const& failure) {
            debug_log(fmt::format("[HookWindows] Event handler thread failed: {}", failure.what()));
        }
    });
    debug_log(fmt::format("[App] Windows keyboard hook started for {}!", display));
    std::fprintf(stderr, "[DIAG] setup_hotkey returned, platform::setup_hotkey done\n");
}

void Dictation::stop_hotkey(ExitDeadline deadline)
{
    auto& hook = m_os.keyboard_hook();
    hook::stop_hook(hook);
    hook::join_hook_thread(hook);
    // The recorder reports through the handle a dictation gave it, and the application owns the
    // recorder: a silent emitter breaks that cycle so that the application can go away.
    auto recorder = m_state->recorder.try_lock_until(deadline);
    if (recorder)
        (*recorder)->set_app_handle([](std::string_view, nlohmann::ordered_json) {});
    else if (recorder.error() == LockFailure::Busy)
        debug_log("[App] Recorder busy at exit, its event handle left in place");
}

}  // namespace tovi::dictation
