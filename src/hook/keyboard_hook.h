#pragma once
// The low-level keyboard hook: it sees every key event on the desktop before any application,
// swallows the configured hotkey's events (unless one of our own windows has the focus, where the
// web UI handles the key itself), keeps the state of a press in process-wide atomics and posts
// HookEvents to the handler. The hook procedure runs on the hook thread, must return quickly and
// never blocks: it only takes short locks, sends on an unbounded channel and logs deferred.
// The reset and release operations run on the main thread or a worker.

#include "base/clock.h"
#include "base/guarded.h"
#include "hook/hook_events.h"
#include "hook/trigger_keys.h"
#include "os/injection_marker.h"
#include "os/services.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovi::hook {

enum class HookState : std::uint8_t { Idle = 0, Active = 1 };

struct HookGlobals {
    std::atomic<HookState> hook_state{HookState::Idle};  // HOOK_STATE
    std::atomic<bool> by_frontend{false};                // BY_FRONTEND
    // PRESS_TIME_US: microseconds on the steady clock at the key-down; 0 = unknown.
    std::atomic<std::int64_t> press_time_us{0};
    Guarded<std::optional<HookEventSender>> event_sender;  // EVENT_SENDER
    std::atomic<os::ThreadId> hook_thread_id{0};           // HOOK_THREAD_ID
    std::atomic<os::HookHandle> hook_handle{};             // HOOK_HANDLE
    std::atomic<bool> hook_failed{false};                  // HOOK_FAILED
    std::atomic<bool> hands_free{false};                   // HANDS_FREE
    // Which keys' last key-down the hook swallowed; only the hook thread touches it.
    std::array<bool, 256> swallowed_down{};
};

HookGlobals& hook_globals();
// Back to a fresh process's values (tests only; no hook thread may be running).
void reset_hook_globals();

// What the hook procedure works with.
struct HookServices {
    os::Input& input;
    os::WindowSystem& windows;
    Clock& clock;
};

os::HookVerdict hook_proc(HookServices const& services, os::KeyEvent const& event);

// Installs the hook on a new thread and answers the receiving end of a new channel.
HookEventReceiver start_hook(os::Services& services, Clock& clock);
// Resets the press state and asks the hook thread to end; does not wait for it.
void stop_hook(os::KeyboardHook& hook);
// Waits for a hook thread that stop_hook asked to end (asking again while the request cannot reach
// it yet), then drops the channel's sender so that the handler sees the channel closed. At exit.
void join_hook_thread(os::KeyboardHook& hook);

void send_event(HookEvent event);
void set_state_recording_by_frontend(Clock& clock);
void reset_all_state();
void force_release_hotkey(os::Input& input);
// True when a configured key was still down and was released; then pauses 20 ms on `clock`.
bool ensure_hotkey_released(os::Input& input, Clock& clock);
void send_synthetic_keyup(os::Input& input, VirtualKey vk);
void inject_cancel_alt_menu(os::Input& input);

// "IDLE", "RECORDING", "CANCELLED", "?" as the session's log lines print HOOK_STATE.
std::string_view hook_state_name(HookState state);

}  // namespace tovi::hook
