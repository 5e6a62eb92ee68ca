#pragma once
// A thread that installs a low-level keyboard hook and runs its message loop, as the program's hook
// thread does; stopped with a posted quit and joined when the test ends.

#include "os/keyboard_hook.h"
#include "os/sim/keyboard_hook.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tovi::sim::test {

class HookThread {
public:
    HookThread(KeyboardHook& hook, os::HookProcedure procedure) : m_hook(hook)
    {
        std::promise<os::ThreadId> started;
        auto id = started.get_future();
        m_thread = std::thread([&, procedure = std::move(procedure)]() mutable {
            auto handle = m_hook.install(std::move(procedure));
            started.set_value(m_hook.current_thread_id());
            m_hook.run_message_loop();
            if (handle)
                m_hook.uninstall(*handle);
        });
        m_id = id.get();
        EXPECT_TRUE(m_hook.await_message_loop()) << "the hook thread never entered its message loop";
    }
    ~HookThread()
    {
        (void)m_hook.post_quit(m_id);
        m_thread.join();
    }
    os::ThreadId id() const { return m_id; }

private:
    KeyboardHook& m_hook;
    std::thread m_thread;
    os::ThreadId m_id = 0;
};

}  // namespace tovi::sim::test
