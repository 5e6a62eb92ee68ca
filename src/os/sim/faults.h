#pragma once
// Faults on demand for a simulated service: the next call of an operation fails, is slow (on the
// desktop's clock, so a test moves time instead of waiting) or hangs until the test releases it.

#include "base/clock.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace tovi::sim {

template <class Op, class Failure>
class FaultPlan {
public:
    explicit FaultPlan(tovi::Clock& clock) : m_clock(clock) {}
    ~FaultPlan() { release_hangs(); }

    void fail_next(Op op, Failure failure, int times = 1)
    {
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < times; ++i)
            m_failures[op].push_back(failure);
    }
    void delay_next(Op op, tovi::Clock::Duration delay)
    {
        std::lock_guard lock(m_mutex);
        m_delays[op].push_back(delay);
    }
    // The next call of `op` blocks until release_hangs.
    void hang_next(Op op)
    {
        std::lock_guard lock(m_mutex);
        ++m_hangs[op];
    }
    void release_hangs()
    {
        std::lock_guard lock(m_mutex);
        ++m_release_generation;
        m_changed.notify_all();
    }
    // Blocks (real time, at most `limit`) until `count` calls hang; lets a test act only then.
    bool await_hanging(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_hanging >= count; });
    }

    // Called at the start of every call of `op`: serves its delay or hang, answers its failure.
    std::optional<Failure> enter(Op op)
    {
        std::unique_lock lock(m_mutex);
        if (auto hang = m_hangs.find(op); hang != m_hangs.end() && hang->second > 0) {
            --hang->second;
            auto const generation = m_release_generation;
            ++m_hanging;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_release_generation != generation; });
            --m_hanging;
        }
        if (auto delay = take(m_delays, op)) {
            lock.unlock();
            m_clock.sleep_for(*delay);
            lock.lock();
        }
        return take(m_failures, op);
    }

private:
    template <class T>
    static std::optional<T> take(std::map<Op, std::deque<T>>& queues, Op op)
    {
        auto found = queues.find(op);
        if (found == queues.end() || found->second.empty())
            return std::nullopt;
        T value = std::move(found->second.front());
        found->second.pop_front();
        return value;
    }

    tovi::Clock& m_clock;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Op, std::deque<Failure>> m_failures;
    std::map<Op, std::deque<tovi::Clock::Duration>> m_delays;
    std::map<Op, int> m_hangs;
    std::size_t m_hanging = 0;
    std::size_t m_release_generation = 0;
};

}  // namespace tovi::sim
