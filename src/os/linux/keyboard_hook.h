#pragma once
// The keyboard hook on X. The message loop opens its own connection on the hook thread and hears
// every key of every application in order through XInput2 raw events, so the procedure sees keys it
// cannot stop. Keys the procedure may swallow (set_swallowable_keys) are also grabbed passively, in
// every modifier state, with the keyboard frozen on their press until the procedure has answered:
// Swallow keeps the press from the focused window, Pass replays it there. While a swallowed key is
// held the grab stays: keys pressed meanwhile reach the procedure but not the window, and the
// swallowed key's release is the procedure's alone. Events from the XTest device are flagged
// injected and carry the extra info their injector noted. Without a display the loop still runs
// until a quit is posted, and no key reaches the procedure.

#include "os/keyboard_hook.h"
#include "os/linux/injected_keys.h"
#include "os/linux/no_counterpart.h"

#include <map>
#include <mutex>
#include <vector>

namespace tovi::os::lnx {

class KeyboardHook final : public os::KeyboardHook {
public:
    explicit KeyboardHook(InjectedKeys& injected);
    ~KeyboardHook() override;

    std::expected<HookHandle, tovi::Error> install(HookProcedure procedure) override;
    bool uninstall(HookHandle hook) override;
    ThreadId current_thread_id() override;
    void run_message_loop() override;
    std::expected<void, tovi::Error> post_quit(ThreadId thread) override;

    // A running loop re-grabs at once.
    void set_swallowable_keys(std::vector<std::uint32_t> vks) override;

private:
    class Session;  // one run of the loop on its X connection
    friend class Session;

    HookVerdict call_procedure(KeyEvent const& event);
    void wake();

    NoCounterpart m_note{"[OS] No X display with XInput 2.2: the keyboard hook sees no keys"};
    InjectedKeys& m_injected;
    int m_wake[2] = {-1, -1};  // a pipe that interrupts the loop's wait
    std::mutex m_mutex;
    std::map<ThreadId, bool> m_quit;  // threads with a message queue, and whether WM_QUIT waits there
    HookHandle m_hook{};
    HookProcedure m_procedure;
    std::vector<std::uint32_t> m_swallowable;
    std::uint64_t m_swallowable_version = 0;
};

}  // namespace tovi::os::lnx
