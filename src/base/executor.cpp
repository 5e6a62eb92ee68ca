#include "base/executor.h"

#include <iostream>
#include <string>

namespace tovi {

namespace detail {

struct CancelState {
    std::mutex mutex;
    std::condition_variable callback_done;
    bool cancelled = false;
    std::map<std::uint64_t, std::function<void()>> callbacks;
    std::uint64_t next_id = 1;
    std::uint64_t running_id = 0;
    std::thread::id running_thread;

    void cancel()
    {
        std::unique_lock lock(mutex);
        if (cancelled)
            return;
        cancelled = true;
        while (!callbacks.empty()) {
            auto node = callbacks.extract(callbacks.begin());
            running_id = node.key();
            running_thread = std::this_thread::get_id();
            lock.unlock();
            node.mapped()();
            lock.lock();
            running_id = 0;
            callback_done.notify_all();
        }
    }

    void release(std::uint64_t id)
    {
        std::unique_lock lock(mutex);
        if (callbacks.erase(id) > 0)
            return;
        // A callback that is running on another thread may still use what its owner is about to
        // destroy: wait for it. On the cancelling thread itself that would wait forever.
        if (running_thread != std::this_thread::get_id())
            callback_done.wait(lock, [&] { return running_id != id; });
    }
};

}  // namespace detail

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& other) noexcept
{
    if (this != &other) {
        reset();
        m_release = std::exchange(other.m_release, {});
    }
    return *this;
}

void CancelRegistration::reset()
{
    if (auto release = std::exchange(m_release, {}))
        release();
}

bool CancelToken::cancelled() const
{
    if (!m_state)
        return false;
    std::lock_guard lock(m_state->mutex);
    return m_state->cancelled;
}

CancelRegistration CancelToken::on_cancel(std::function<void()> callback) const
{
    if (!m_state)
        return {};
    std::unique_lock lock(m_state->mutex);
    if (m_state->cancelled) {
        lock.unlock();
        callback();
        return {};
    }
    auto const id = m_state->next_id++;
    m_state->callbacks.emplace(id, std::move(callback));
    return CancelRegistration([state = m_state, id] { state->release(id); });
}

CancelSource::CancelSource() : m_state(std::make_shared<detail::CancelState>()) {}

CancelSource::CancelSource(CancelToken const& parent) : CancelSource()
{
    m_parent_link = parent.on_cancel([state = m_state] { state->cancel(); });
}

CancelSource::~CancelSource() { m_parent_link.reset(); }

void CancelSource::cancel() { m_state->cancel(); }

bool CancelSource::cancelled() const { return token().cancelled(); }

Executor::Executor(Clock& clock, std::size_t workers, std::function<void(std::string_view)> report_failure)
    : m_clock(clock), m_report_failure(std::move(report_failure))
{
    for (std::size_t i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { run_worker(Lane::Shared); });
    for (std::size_t i = 0; i < dictation_workers; ++i)
        m_workers.emplace_back([this] { run_worker(Lane::Dictation); });
    m_timer_thread = std::thread([this] { run_timers(); });
}

Executor::~Executor()
{
    {
        std::lock_guard lock(m_tasks_mutex);
        m_stopping = true;
        for (auto& tasks : m_tasks)
            tasks.clear();
    }
    m_tasks_changed.notify_all();
    m_shutdown.cancel();
    {
        std::lock_guard lock(m_timers_mutex);
        m_timers_stopping = true;
    }
    m_timers_changed.notify_all();
    m_timer_thread.join();
    for (auto& worker : m_workers)
        worker.join();
}

void Executor::spawn(std::function<void()> task, Lane lane)
{
    {
        std::lock_guard lock(m_tasks_mutex);
        if (m_stopping)
            return;
        m_tasks[static_cast<std::size_t>(lane)].push_back(std::move(task));
    }
    // Workers of both lanes wait on one condition: wake them all so that one of the right lane sees it.
    m_tasks_changed.notify_all();
}

void Executor::report(std::string_view what, std::exception_ptr failure)
{
    std::string text(what);
    try {
        std::rethrow_exception(failure);
    } catch (std::exception const& error) {
        text += error.what();
    } catch (...) {
        text += "unknown exception";
    }
    try {
        if (m_report_failure)
            m_report_failure(text);
        else
            std::cerr << text << '\n';
    } catch (...) {
    }
}

void Executor::run_worker(Lane lane)
{
    auto& tasks = m_tasks[static_cast<std::size_t>(lane)];
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_tasks_mutex);
            m_tasks_changed.wait(lock, [&] { return m_stopping || !tasks.empty(); });
            if (tasks.empty())
                return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        try {
            task();
        } catch (...) {
            report("[Executor] task failed: ", std::current_exception());
        }
    }
}

CancelRegistration Executor::call_at(Clock::SteadyTime deadline, std::function<void()> callback)
{
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_timers_mutex);
        id = m_next_timer++;
        m_timers.emplace(id, TimerEntry{std::move(callback)});
        m_timer_order.emplace(deadline, id);
    }
    m_timers_changed.notify_all();
    return CancelRegistration([this, id] {
        std::unique_lock lock(m_timers_mutex);
        if (m_timers.erase(id) > 0)
            return;
        if (std::this_thread::get_id() != m_timer_thread.get_id())
            m_timers_changed.wait(lock, [&] { return m_firing != id; });
    });
}

void Executor::run_timers()
{
    // Without a pending timer the thread still wakes now and then; a far deadline would overflow
    // the conversions inside some clocks.
    constexpr auto idle_wait = std::chrono::hours(1);
    std::unique_lock lock(m_timers_mutex);
    while (!m_timers_stopping) {
        // Drop entries whose registration already ended.
        while (!m_timer_order.empty() && !m_timers.contains(m_timer_order.begin()->second))
            m_timer_order.erase(m_timer_order.begin());
        auto const now = m_clock.steady_now();
        if (!m_timer_order.empty() && m_timer_order.begin()->first <= now) {
            auto const id = m_timer_order.begin()->second;
            m_timer_order.erase(m_timer_order.begin());
            auto entry = m_timers.extract(id);
            m_firing = id;
            lock.unlock();
            try {
                entry.mapped().callback();
            } catch (...) {
                report("[Executor] timer failed: ", std::current_exception());
            }
            lock.lock();
            m_firing = 0;
            m_timers_changed.notify_all();
            continue;
        }
        auto const next = m_timer_order.empty() ? now + idle_wait : m_timer_order.begin()->first;
        auto const generation = m_next_timer;
        auto const pending = m_timers.size();
        m_clock.wait_until(m_timers_changed, lock, next, [&] {
            return m_timers_stopping || m_next_timer != generation || m_timers.size() != pending;
        });
    }
}

bool Executor::sleep_until(Clock::SteadyTime deadline, CancelToken const& token)
{
    std::mutex mutex;
    std::condition_variable woken;
    bool cancelled = false;
    auto registration = token.on_cancel([&] {
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        woken.notify_all();
    });
    std::unique_lock lock(mutex);
    m_clock.wait_until(woken, lock, deadline, [&] { return cancelled; });
    return !cancelled;
}

}  // namespace tovi
