#include "hook/keyboard_hook.h"

#include "hook/hook_internals.h"
#include "hook/hotkey_state.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>

namespace tovi::hook {

using log::debug_log_deferred;

namespace {

std::thread& hook_thread()
{
    static std::thread thread;
    return thread;
}

std::atomic<bool> hook_thread_ended{true};

// The hook whose loop runs, told the keys it may swallow whenever the hotkey changes. The lock
// keeps an older list from overtaking a newer one.
std::atomic<os::KeyboardHook*> running_hook{nullptr};
std::mutex swallowable_update;

void hook_thread_main(os::Services& services, Clock& clock, std::promise<void>& id_known)
{
    auto& globals = hook_globals();
    auto& hook = services.keyboard_hook();
    // A key-down the previous hook swallowed may have been released while no hook ran; remembering
    // it would swallow a later key-up this hook never saw go down and leave that key held.
    globals.swallowed_down.fill(false);
    globals.hook_thread_id = hook.current_thread_id();
    id_known.set_value();
    debug_log(fmt::format("[HookWindows] Hook thread started, thread_id={}", globals.hook_thread_id.load()));
    debug_log("[HookWindows] Installing keyboard hook...");
    HookServices const hook_services{services.input(), services.windows(), clock};
    auto installed = hook.install([hook_services](os::KeyEvent const& event) {
        try {
            return hook_proc(hook_services, event);
        } catch (...) {
            return os::HookVerdict::Pass;
        }
    });
    if (!installed) {
        globals.hook_failed = true;
        globals.hook_thread_id = 0;
        debug_log(fmt::format("[HookWindows] CRITICAL: Failed to install keyboard hook: {}", installed.error().text()));
        send_event(HookEvent::hook_failed());
        debug_log("[HookWindows] Hook thread ending");
        return;
    }
    globals.hook_handle = *installed;
    globals.hook_failed = false;
    debug_log(fmt::format("[HookWindows] Keyboard hook installed successfully, handle={:#x}",
                          static_cast<std::uintptr_t>(*installed)));
    send_event(HookEvent::hook_installed());
    running_hook = &hook;
    detail::update_swallowable_keys();
    debug_log("[HookWindows] Entering message loop...");
    hook.run_message_loop();
    debug_log("[HookWindows] Message loop exited");
    running_hook = nullptr;
    bool const removed = hook.uninstall(globals.hook_handle.exchange(os::HookHandle{}));
    debug_log(fmt::format("[HookWindows] UnhookWindowsHookEx result: {}", removed ? "Ok" : "Err"));
    globals.hook_thread_id = 0;
    debug_log("[HookWindows] Keyboard hook uninstalled and cleaned up");
    debug_log("[HookWindows] Hook thread ending");
}

}  // namespace

std::int64_t detail::now_us(Clock& clock)
{
    auto const micros = std::chrono::duration_cast<std::chrono::microseconds>(clock.steady_now().time_since_epoch());
    return std::max<std::int64_t>(1, micros.count());
}

void detail::update_swallowable_keys()
{
    std::lock_guard lock(swallowable_update);
    if (auto* hook = running_hook.load())
        hook->set_swallowable_keys(swallowable_keys());
}

void detail::reset_press(HookGlobals& globals)
{
    globals.hook_state = HookState::Idle;
    globals.by_frontend = false;
    globals.press_time_us = 0;
}

void detail::empty_key_lists()
{
    auto& keys = hotkey_globals();
    detail::unless_poisoned(keys.pressed_keys, [](auto& list) { list.clear(); });
    detail::unless_poisoned(keys.combo_held_modifiers, [](auto& list) { list.clear(); });
}

HookGlobals& hook_globals()
{
    static auto* globals = new HookGlobals;  // lives for the process: the hook may run during exit
    return *globals;
}

void reset_hook_globals()
{
    auto& globals = hook_globals();
    detail::reset_press(globals);
    globals.event_sender.clear_poison();
    (*globals.event_sender.lock())->reset();
    globals.hook_thread_id = 0;
    globals.hook_handle = os::HookHandle{};
    globals.hook_failed = false;
    globals.hands_free = false;
    globals.swallowed_down.fill(false);
}

std::string_view hook_state_name(HookState state)
{
    switch (static_cast<std::uint8_t>(state)) {
    case 0: return "IDLE";
    case 1: return "RECORDING";
    case 2: return "CANCELLED";
    default: return "?";
    }
}

void send_event(HookEvent event)
{
    auto sender = hook_globals().event_sender.lock();
    if (!sender || !**sender) {
        debug_log_deferred("[HookWindows] WARNING: send_event called but EVENT_SENDER is None");
        return;
    }
    if (auto sent = (**sender)->send(event); !sent)
        debug_log_deferred(fmt::format("[HookWindows] ERROR: send_event failed: {}", sent.error()));
}

HookEventReceiver start_hook(os::Services& services, Clock& clock)
{
    auto [sender, receiver] = hook_event_channel();
    auto& globals = hook_globals();
    globals.hook_failed = false;
    if (auto slot = globals.event_sender.lock())
        (*slot)->emplace(sender);
    auto& thread = hook_thread();
    if (thread.joinable())
        thread.detach();  // an earlier hook thread that nobody stopped; it ends with its loop
    // NOTE: waits until the thread's id is known, so that a stop_hook right after start-up can
    // always reach the thread and the exit never waits for a loop that nobody asked to end.
    std::promise<void> id_known;
    auto known = id_known.get_future();
    hook_thread_ended = false;
    thread = std::thread([&services, &clock, &id_known] {
        try {
            hook_thread_main(services, clock, id_known);
        } catch (std::exception const& failure) {
            debug_log(fmt::format("[HookWindows] Hook thread failed: {}", failure.what()));
        }
        hook_thread_ended = true;
    });
    known.wait();
    return std::move(receiver);
}

void stop_hook(os::KeyboardHook& hook)
{
    debug_log("[HookWindows] stop_hook called, starting cleanup...");
    debug_log("[HookWindows] Resetting all state variables");
    auto& globals = hook_globals();
    detail::reset_press(globals);
    auto const thread = globals.hook_thread_id.load();
    if (thread == 0) {
        debug_log("[HookWindows] No hook thread running");
    } else {
        debug_log(fmt::format("[HookWindows] Sending WM_QUIT to hook thread {}", thread));
        auto const posted = hook.post_quit(thread);
        debug_log(
            fmt::format("[HookWindows] PostThreadMessageW result: {}", posted ? "Ok(())" : posted.error().text()));
    }
    debug_log("[HookWindows] stop_hook cleanup completed");
}

void join_hook_thread(os::KeyboardHook& hook)
{
    if (auto& thread = hook_thread(); thread.joinable()) {
        // A quit posted before the thread had its message queue is lost: keep asking until it ends.
        while (!hook_thread_ended) {
            if (auto const id = hook_globals().hook_thread_id.load(); id != 0)
                (void)hook.post_quit(id);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread.join();
    }
    if (auto slot = hook_globals().event_sender.lock())
        (*slot)->reset();
}

void set_state_recording_by_frontend(Clock& clock)
{
    debug_log("[HookWindows] set_state_recording_by_frontend: IDLE -> ACTIVE (by_frontend=true)");
    auto& globals = hook_globals();
    globals.hook_state = HookState::Active;
    globals.by_frontend = true;
    globals.press_time_us = detail::now_us(clock);
}

void reset_all_state()
{
    debug_log("[HookWindows] Resetting all state");
    auto& globals = hook_globals();
    detail::reset_press(globals);
    globals.hook_failed = false;
    detail::empty_key_lists();
}

}  // namespace tovi::hook
