#pragma once
// Time as the rest of the program sees it. Code that measures durations or waits with a limit takes
// a Clock&, so tests move a ManualClock forward instead of sleeping. Durations use the steady clock;
// the wall clock is only for what a person reads.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace tovi {

class Clock {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;
    using WallTime = std::chrono::system_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    virtual SteadyTime steady_now() const = 0;
    virtual WallTime wall_now() const = 0;
    virtual void sleep_until(SteadyTime deadline) = 0;
    // Waits on `condition` (with `lock` held on entry and exit) until `ready()` holds or the deadline
    // passes; answers ready(). Whoever makes ready() true must notify `condition`.
    virtual bool wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, SteadyTime deadline,
                            std::function<bool()> const& ready) = 0;

    void sleep_for(Duration duration) { sleep_until(steady_now() + duration); }
    bool wait_for(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Duration limit,
                  std::function<bool()> const& ready)
    {
        return wait_until(condition, lock, steady_now() + limit, ready);
    }
};

// The real clocks. One instance serves the whole process.
Clock& system_clock();

// A clock that stands still until a test advances it. Threads sleeping or waiting on it wake when
// the time they wait for is reached.
class ManualClock final : public Clock {
public:
    ManualClock();

    SteadyTime steady_now() const override;
    WallTime wall_now() const override;
    void sleep_until(SteadyTime deadline) override;
    bool wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, SteadyTime deadline,
                    std::function<bool()> const& ready) override;

    void advance(Duration duration);
    void set_wall(WallTime now);
    // How many threads are inside sleep_until or wait_until right now; lets a test advance only once
    // the thread under test is actually waiting.
    std::size_t waiters() const;
    // Blocks (in real time, at most `limit`) until at least `count` threads wait on this clock.
    bool await_waiters(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    SteadyTime m_steady;
    WallTime m_wall;
    std::size_t m_waiters = 0;
};

}  // namespace tovi
