#pragma once
// The low-level keyboard hook (WH_KEYBOARD_LL) on the thread that installs it, and that thread's
// message loop. Windows calls the procedure on that thread, inside GetMessageW, for every key of
// every program, and ours and other programs' injected keys too, flagged LLKHF_INJECTED with
// their dwExtraInfo: INJECTION_MARKER tells ours apart.
// The system waits for the procedure at most its hook time-out (LowLevelHooksTimeout, capped at a
// second); past it the key goes on unswallowed, and a hook that keeps it waiting is removed without
// notice. A call that overran is logged, because the next symptom would be a dead trigger key.

#include "os/keyboard_hook.h"

namespace tovi::os::win32 {

class KeyboardHook final : public os::KeyboardHook {
public:
    // One hook a thread: a second install on the same thread fails.
    std::expected<HookHandle, tovi::Error> install(HookProcedure procedure) override;
    bool uninstall(HookHandle hook) override;
    ThreadId current_thread_id() override;
    void run_message_loop() override;
    std::expected<void, tovi::Error> post_quit(ThreadId thread) override;
};

}  // namespace tovi::os::win32
