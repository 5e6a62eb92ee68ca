#pragma once
// The small runtime that asynchronous work runs on: a pool of worker threads for tasks, timers and
// sleeps on an injectable Clock, and cancellation tokens. Service commands and the recognition
// pipeline are tasks; their time limits are timers that cancel a token, so a test moves a
// ManualClock instead of waiting. Any thread may spawn, schedule or cancel.

#include "base/abandoned_threads.h"
#include "base/clock.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tovi {

namespace detail {
struct CancelState;
}

// Ends a callback registration (or a timer) when it goes out of scope. Once the destructor has
// returned, the callback is not running and will never run, so it may capture locals by reference.
class CancelRegistration {
public:
    CancelRegistration() = default;
    explicit CancelRegistration(std::function<void()> release) : m_release(std::move(release)) {}
    CancelRegistration(CancelRegistration&& other) noexcept : m_release(std::exchange(other.m_release, {})) {}
    CancelRegistration& operator=(CancelRegistration&& other) noexcept;
    CancelRegistration(CancelRegistration const&) = delete;
    CancelRegistration& operator=(CancelRegistration const&) = delete;
    ~CancelRegistration() { reset(); }
    void reset();

private:
    std::function<void()> m_release;
};

// The observing side of a cancellation. A default token is never cancelled.
class CancelToken {
public:
    CancelToken() = default;
    bool cancelled() const;
    // Runs `callback` once when the token is cancelled: on the cancelling thread, or at once on this
    // thread when it already is. The callback must not block on the thread that cancels.
    [[nodiscard]] CancelRegistration on_cancel(std::function<void()> callback) const;

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<detail::CancelState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::CancelState> m_state;
};

// The cancelling side. After cancel() nothing observing its tokens starts anything new.
class CancelSource {
public:
    CancelSource();
    // Cancelled as well as soon as `parent` is.
    explicit CancelSource(CancelToken const& parent);
    CancelSource(CancelSource const&) = delete;
    CancelSource& operator=(CancelSource const&) = delete;
    ~CancelSource();

    void cancel();
    bool cancelled() const;
    CancelToken token() const { return CancelToken(m_state); }

private:
    std::shared_ptr<detail::CancelState> m_state;
    CancelRegistration m_parent_link;
};

// Which workers run a task. Service calls wait on the network for up to their time limit; a
// dictation's recognition must never queue behind them, so it has workers of its own.
enum class Lane {
    Shared,     // commands and everything else; grows while every worker is busy
    Dictation,  // a dictation's recognition and the re-send of the last recording
};

class Executor {
public:
    // `report_failure` hears of an exception that left a task or a timer (the standard error
    // stream when none is given); the log module sits above this one.
    // `workers` serve the shared lane from the start; the dictation lane always has
    // dictation_workers of its own.
    explicit Executor(Clock& clock, std::size_t workers = 4, std::function<void(std::string_view)> report_failure = {});
    // One dictation at a time, and a re-send beside it.
    static constexpr std::size_t dictation_workers = 2;
    // A task given to the shared lane while all its workers are busy (a service call hanging until
    // its time limit) gets a new worker, up to this many in all: one page's hung call never holds
    // up another page's call. The workers it grew stay for later calls.
    static constexpr std::size_t max_shared_workers = 16;
    // shutdown(): no task outlives the executor.
    ~Executor();

    // Cancels shutdown_token(), drops tasks that have not started, waits for running tasks and
    // joins every thread. Nothing can be spawned afterwards; a second call does nothing. Whoever
    // owns what the tasks reach (the HTTP client) shuts the executor down before letting it go.
    void shutdown();
    // As shutdown(), for the program's exit: workers still running at `deadline` (a call stuck
    // where cancelling does not reach) are abandoned and the timer thread is left running for
    // them. Answers how many were abandoned; then the process must end without destroying what
    // they touch (the executor included).
    std::size_t shutdown(ExitDeadline deadline);
    Executor(Executor const&) = delete;
    Executor& operator=(Executor const&) = delete;

    Clock& clock() const { return m_clock; }
    // Cancelled when the executor shuts down; long tasks link their own tokens to it.
    CancelToken shutdown_token() const { return m_shutdown.token(); }

    // Runs `task` on a worker of `lane`. An exception leaving the task is logged and dropped.
    void spawn(std::function<void()> task, Lane lane = Lane::Shared);

    // Runs `callback` on the timer thread once the clock reaches `deadline`, unless the returned
    // registration ends first; it must end before the executor does. Callbacks must be short
    // (cancelling a source is the usual one).
    [[nodiscard]] CancelRegistration call_at(Clock::SteadyTime deadline, std::function<void()> callback);

    // Waits on the clock until `deadline`; false when `token` was cancelled first.
    bool sleep_until(Clock::SteadyTime deadline, CancelToken const& token);
    bool sleep_for(Clock::Duration duration, CancelToken const& token)
    {
        return sleep_until(m_clock.steady_now() + duration, token);
    }

private:
    void run_worker(Lane lane);
    void start_worker(Lane lane);  // m_tasks_mutex held
    void stop_timers();
    void run_timers();

    void report(std::string_view what, std::exception_ptr failure);

    Clock& m_clock;
    std::function<void(std::string_view)> m_report_failure;
    CancelSource m_shutdown;

    std::mutex m_tasks_mutex;
    std::condition_variable m_tasks_changed;
    std::array<std::deque<std::function<void()>>, 2> m_tasks;  // by Lane
    std::array<std::size_t, 2> m_idle{};                       // workers waiting for a task, by Lane
    std::size_t m_shared_workers = 0;
    std::size_t m_running_workers = 0;  // started and not yet returned
    std::condition_variable m_worker_ended;
    bool m_stopping = false;
    bool m_shut_down = false;

    struct TimerEntry {
        std::function<void()> callback;
    };
    std::mutex m_timers_mutex;
    std::condition_variable m_timers_changed;
    std::multimap<Clock::SteadyTime, std::uint64_t> m_timer_order;
    std::map<std::uint64_t, TimerEntry> m_timers;
    std::uint64_t m_next_timer = 1;
    std::uint64_t m_firing = 0;  // the timer whose callback runs right now
    bool m_timers_stopping = false;

    std::vector<std::thread> m_workers;
    std::thread m_timer_thread;
};

}  // namespace tovi
