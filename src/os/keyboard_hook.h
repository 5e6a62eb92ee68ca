#pragma once
// The low-level keyboard hook (WH_KEYBOARD_LL) and the message loop of the thread that installs it.
// The system calls the hook procedure only on the installing thread, and only while that thread
// waits in run_message_loop; calls are serialised and never re-entrant. Any thread may post_quit.

#include "base/error.h"
#include "os/win32.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <vector>

namespace tovi::os {

// One key event as the hook sees it (KBDLLHOOKSTRUCT plus the message).
struct KeyEvent {
    std::uint32_t message = wm::key_down;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
    std::uint32_t vk_code = 0;
    std::uint32_t scan_code = 0;
    std::uint32_t flags = 0;  // LLKHF_*
    std::uint32_t time = 0;
    std::uintptr_t extra_info = 0;  // dwExtraInfo of an injected event, 0 for a physical key
    friend bool operator==(KeyEvent const&, KeyEvent const&) = default;
};

inline bool is_key_down(std::uint32_t message) { return message == wm::key_down || message == wm::sys_key_down; }
inline bool is_key_up(std::uint32_t message) { return message == wm::key_up || message == wm::sys_key_up; }

// Swallow keeps the event from every application and from the key state (the procedure returned
// non-zero); Pass hands it on (CallNextHookEx).
enum class HookVerdict { Pass, Swallow };

// Runs on the installing thread inside run_message_loop. Must return quickly: the system passes
// the event on its own after a time-out and may remove a hook that keeps it waiting. It may inject
// input; the injected events reach it later, after it has returned.
using HookProcedure = std::function<HookVerdict(KeyEvent const&)>;

enum class HookHandle : std::uintptr_t {};  // HHOOK; HookHandle{} is none

class KeyboardHook {
public:
    virtual ~KeyboardHook() = default;
    // SetWindowsHookExW(WH_KEYBOARD_LL) for the calling thread; the error carries the system's text.
    virtual std::expected<HookHandle, tovi::Error> install(HookProcedure procedure) = 0;
    virtual bool uninstall(HookHandle hook) = 0;
    // GetCurrentThreadId.
    virtual ThreadId current_thread_id() = 0;
    // GetMessageW/DispatchMessageW until WM_QUIT reaches this thread; delivers the hook's calls.
    virtual void run_message_loop() = 0;
    // PostThreadMessageW(thread, WM_QUIT); the error carries the system's text.
    virtual std::expected<void, tovi::Error> post_quit(ThreadId thread) = 0;
    // The virtual keys whose presses the procedure may swallow. A system whose hook cannot hold
    // back any key grabs these in advance; where every key can be held back nothing is needed.
    // Any thread.
    virtual void set_swallowable_keys(std::vector<std::uint32_t> vks) { (void)vks; }
};

}  // namespace tovi::os
