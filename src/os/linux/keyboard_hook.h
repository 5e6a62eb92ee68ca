#pragma once
// The keyboard hook on Linux: it installs and its message loop runs until a quit is posted, but no
// key of another application ever reaches it (there is no global hook that can swallow keys). Keys
// in the program's own windows reach the web UI's own listener instead.

#include "os/keyboard_hook.h"
#include "os/linux/no_counterpart.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace os::lnx {

class KeyboardHook final : public os::KeyboardHook {
public:
    std::expected<HookHandle, tovi::Error> install(HookProcedure procedure) override;
    bool uninstall(HookHandle hook) override;
    ThreadId current_thread_id() override;
    void run_message_loop() override;
    std::expected<void, tovi::Error> post_quit(ThreadId thread) override;

private:
    NoCounterpart m_note{"[OS] Keyboard hook installed without a system-wide counterpart on Linux: it will see no "
                         "keys of other applications"};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<ThreadId, bool> m_quit;   // threads with a message queue, and whether WM_QUIT waits there
    HookHandle m_hook{};
};

}  // namespace os::lnx
