#include "os/linux/keyboard_hook.h"

#include <unistd.h>

namespace os::lnx {

std::expected<HookHandle, tovi::Error> KeyboardHook::install(HookProcedure)
{
    m_note.note();
    auto const thread = current_thread_id();
    std::lock_guard lock(m_mutex);
    m_quit.try_emplace(thread, false);
    m_hook = HookHandle{1};
    return m_hook;
}

bool KeyboardHook::uninstall(HookHandle hook)
{
    std::lock_guard lock(m_mutex);
    if (hook == HookHandle{} || hook != m_hook)
        return false;
    m_hook = HookHandle{};
    return true;
}

ThreadId KeyboardHook::current_thread_id()
{
    return static_cast<ThreadId>(::gettid());
}

void KeyboardHook::run_message_loop()
{
    auto const thread = current_thread_id();
    std::unique_lock lock(m_mutex);
    m_quit.try_emplace(thread, false);
    m_changed.wait(lock, [&] { return m_quit[thread]; });
    m_quit[thread] = false;
}

std::expected<void, tovi::Error> KeyboardHook::post_quit(ThreadId thread)
{
    std::lock_guard lock(m_mutex);
    auto found = m_quit.find(thread);
    if (found == m_quit.end())
        return std::unexpected(tovi::Error("Invalid thread identifier. (os error 1444)"));
    found->second = true;
    m_changed.notify_all();
    return {};
}

}  // namespace os::lnx
