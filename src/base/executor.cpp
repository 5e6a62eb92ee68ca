#include "base/executor.h"

#include <iostream>
#include <string>
#include <system_error>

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
    {
        std::lock_guard lock(m_tasks_mutex);
        for (std::size_t i = 0; i < workers; ++i)
            start_worker(Lane::Shared);
        for (std::size_t i = 0; i < dictation_workers; ++i)
            start_worker(Lane::Dictation);
    }
    m_timer_thread = std::thread([this] { run_timers(); });
}

Executor::~Executor() { shutdown(); }

void Executor::start_worker(Lane lane)
{
    m_workers.emplace_back([this, lane] { run_worker(lane); });
    ++m_running_workers;
    if (lane == Lane::Shared)
        ++m_shared_workers;
}

void Executor::shutdown()
{
    // Nobody is left to wait for after this: whatever still runs is waited for without end.
    shutdown(ExitDeadline::max());
}

std::size_t Executor::shutdown(ExitDeadline deadline)
{
    std::unique_lock lock(m_tasks_mutex);
    if (m_shut_down)
        return 0;
    m_stopping = true;
    for (auto& tasks : m_tasks)
        tasks.clear();
    lock.unlock();
    m_tasks_changed.notify_all();
    // Running tasks see the cancellation (a service call drops its transfer) and return.
    m_shutdown.cancel();
    lock.lock();
    auto const ended = [&] { return m_running_workers == 0; };
    if (deadline == ExitDeadline::max())
        m_worker_ended.wait(lock, ended);
    else if (!m_worker_ended.wait_until(lock, deadline, ended)) {
        auto const stuck = m_running_workers;
        // The workers stay ours: if the executor is ever destroyed, it waits for them then. The
        // program instead ends its process without destroying anything they may still reach.
        detail::keep_abandoned([] {});
        return stuck;
    }
    m_shut_down = true;
    auto workers = std::move(m_workers);
    lock.unlock();
    for (auto& worker : workers)
        worker.join();
    stop_timers();
    return 0;
}

void Executor::stop_timers()
{
    {
        std::lock_guard lock(m_timers_mutex);
        m_timers_stopping = true;
    }
    m_timers_changed.notify_all();
    if (m_timer_thread.joinable())
        m_timer_thread.join();
}

void Executor::spawn(std::function<void()> task, Lane lane)
{
    auto const index = static_cast<std::size_t>(lane);
    {
        std::lock_guard lock(m_tasks_mutex);
        if (m_stopping)
            return;
        m_tasks[index].push_back(std::move(task));
        // Every idle worker of the lane is already spoken for: the task would wait for a busy one.
        if (lane == Lane::Shared && m_idle[index] < m_tasks[index].size() && m_shared_workers < max_shared_workers) {
            try {
                start_worker(lane);
            } catch (std::system_error const&) {
                // No thread to be had: the task waits for a busy worker instead.
            }
        }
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
    auto const index = static_cast<std::size_t>(lane);
    auto& tasks = m_tasks[index];
    std::unique_lock lock(m_tasks_mutex);
    for (;;) {
        ++m_idle[index];
        m_tasks_changed.wait(lock, [&] { return m_stopping || !tasks.empty(); });
        --m_idle[index];
        if (tasks.empty())
            break;
        auto task = std::move(tasks.front());
        tasks.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            report("[Executor] task failed: ", std::current_exception());
        }
        task = nullptr;  // what the task held goes before its worker counts as ended
        lock.lock();
    }
    if (lane == Lane::Shared)
        --m_shared_workers;
    --m_running_workers;
    m_worker_ended.notify_all();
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
