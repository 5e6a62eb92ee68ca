#include "os/sim/keyboard_hook.h"

namespace tovi::sim {

KeyboardHook::KeyboardHook(ThreadIds& threads, tovi::Clock& clock) : m_threads(threads), m_clock(clock) {}

std::expected<os::HookHandle, tovi::Error> KeyboardHook::install(os::HookProcedure procedure)
{
    auto const thread = m_threads.current();
    std::lock_guard lock(m_mutex);
    if (m_install_failure)
        return std::unexpected(*std::exchange(m_install_failure, std::nullopt));
    m_procedure = std::move(procedure);
    m_hook_thread = thread;
    m_handle = os::HookHandle{m_next_handle++};
    // The thread now has a message queue, a new one: a quit left for an earlier thread that had
    // the same id (ids are reused once a thread is gone) is not this thread's.
    m_queues[thread] = {};
    return m_handle;
}

bool KeyboardHook::uninstall(os::HookHandle hook)
{
    std::lock_guard lock(m_mutex);
    if (hook == os::HookHandle{} || hook != m_handle)
        return false;
    m_procedure = nullptr;
    m_handle = os::HookHandle{};
    m_hook_thread = 0;
    return true;
}

void KeyboardHook::run_message_loop()
{
    auto const thread = m_threads.current();
    std::unique_lock lock(m_mutex);
    auto& queue = m_queues[thread];
    ++m_in_loop[thread];
    m_changed.notify_all();
    while (true) {
        m_changed.wait(lock, [&] { return queue.quit || !queue.calls.empty(); });
        if (!queue.calls.empty()) {
            auto pending = queue.calls.front();
            queue.calls.pop_front();
            auto procedure = m_procedure;
            lock.unlock();
            auto const verdict = procedure ? invoke(procedure, pending->event) : os::HookVerdict::Pass;
            lock.lock();
            pending->verdict = verdict;
            m_changed.notify_all();
            continue;
        }
        queue.quit = false;
        break;
    }
    --m_in_loop[thread];
    m_changed.notify_all();
}

std::expected<void, tovi::Error> KeyboardHook::post_quit(os::ThreadId thread)
{
    std::lock_guard lock(m_mutex);
    auto found = m_queues.find(thread);
    if (found == m_queues.end())
        return std::unexpected(tovi::Error("Invalid thread identifier. (os error 1444)"));
    found->second.quit = true;
    m_changed.notify_all();
    return {};
}

os::HookVerdict KeyboardHook::call(os::KeyEvent const& event)
{
    auto const start = m_clock.steady_now();
    auto const caller = m_threads.current();
    std::unique_lock lock(m_mutex);
    if (!m_procedure)
        return os::HookVerdict::Pass;
    HookCall record{.event = event};
    if (caller == m_hook_thread) {
        // The hook thread itself produced the event (outside its procedure): it is served here.
        auto procedure = m_procedure;
        lock.unlock();
        record.verdict = invoke(procedure, event);
        lock.lock();
    } else {
        auto pending = std::make_shared<Pending>(Pending{.event = event, .verdict = {}});
        m_queues[m_hook_thread].calls.push_back(pending);
        m_changed.notify_all();
        bool const answered =
            m_clock.wait_until(m_changed, lock, start + m_timeout, [&] { return pending->verdict.has_value(); });
        if (answered) {
            record.verdict = *pending->verdict;
        } else {
            record.timed_out = true;
            for (auto& [thread, queue] : m_queues)
                std::erase(queue.calls, pending);
            if (m_on_timeout == OnTimeout::RemoveHook) {
                m_procedure = nullptr;
                m_handle = os::HookHandle{};
                m_hook_thread = 0;
            }
        }
    }
    record.latency = m_clock.steady_now() - start;
    m_calls.push_back(record);
    return record.verdict;
}

os::HookVerdict KeyboardHook::invoke(os::HookProcedure const& procedure, os::KeyEvent const& event)
{
    try {
        return procedure(event);
    } catch (...) {
        return os::HookVerdict::Pass;  // an exception never crosses into the system
    }
}

void KeyboardHook::set_timeout(tovi::Clock::Duration limit, OnTimeout on_timeout)
{
    std::lock_guard lock(m_mutex);
    m_timeout = limit;
    m_on_timeout = on_timeout;
}

void KeyboardHook::fail_next_install(tovi::Error error)
{
    std::lock_guard lock(m_mutex);
    m_install_failure = std::move(error);
}

bool KeyboardHook::installed() const
{
    std::lock_guard lock(m_mutex);
    return m_procedure != nullptr;
}

os::ThreadId KeyboardHook::hook_thread() const
{
    std::lock_guard lock(m_mutex);
    return m_hook_thread;
}

bool KeyboardHook::await_message_loop(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] {
        auto found = m_in_loop.find(m_hook_thread);
        return m_hook_thread != 0 && found != m_in_loop.end() && found->second > 0;
    });
}

std::vector<KeyboardHook::HookCall> KeyboardHook::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void KeyboardHook::set_swallowable_keys(std::vector<std::uint32_t> vks)
{
    std::lock_guard lock(m_mutex);
    m_swallowable = std::move(vks);
}

std::vector<std::uint32_t> KeyboardHook::swallowable_keys() const
{
    std::lock_guard lock(m_mutex);
    return m_swallowable;
}

}  // namespace tovi::sim
