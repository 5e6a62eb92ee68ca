#include "base/clock.h"

#include <thread>

namespace tovi {
namespace {

class SystemClock final : public Clock {
public:
    SteadyTime steady_now() const override { return std::chrono::steady_clock::now(); }
    WallTime wall_now() const override { return std::chrono::system_clock::now(); }
    void sleep_until(SteadyTime deadline) override { std::this_thread::sleep_until(deadline); }
    bool wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, SteadyTime deadline,
                    std::function<bool()> const& ready) override
    {
        return condition.wait_until(lock, deadline, ready);
    }
};

// A waiter on the manual clock also waits on a condition of its caller, which advance() cannot
// notify; it rechecks in short real-time slices instead. Tests stay fast because the slice is short
// and the simulated time only moves when a test says so.
constexpr auto manual_wait_slice = std::chrono::milliseconds(1);

}  // namespace

Clock& system_clock()
{
    static SystemClock clock;
    return clock;
}

ManualClock::ManualClock()
    : m_steady(std::chrono::steady_clock::time_point{} + std::chrono::hours(1)),
      m_wall(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1})
{
}

Clock::SteadyTime ManualClock::steady_now() const
{
    std::lock_guard lock(m_mutex);
    return m_steady;
}

Clock::WallTime ManualClock::wall_now() const
{
    std::lock_guard lock(m_mutex);
    return m_wall;
}

void ManualClock::sleep_until(SteadyTime deadline)
{
    std::unique_lock lock(m_mutex);
    ++m_waiters;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_steady >= deadline; });
    --m_waiters;
    m_changed.notify_all();
}

bool ManualClock::wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                             SteadyTime deadline, std::function<bool()> const& ready)
{
    {
        std::lock_guard own(m_mutex);
        ++m_waiters;
        m_changed.notify_all();
    }
    bool result = ready();
    while (!result && steady_now() < deadline) {
        condition.wait_for(lock, manual_wait_slice);
        result = ready();
    }
    std::lock_guard own(m_mutex);
    --m_waiters;
    m_changed.notify_all();
    return result;
}

void ManualClock::advance(Duration duration)
{
    std::lock_guard lock(m_mutex);
    m_steady += duration;
    m_wall += std::chrono::duration_cast<std::chrono::system_clock::duration>(duration);
    m_changed.notify_all();
}

void ManualClock::set_wall(WallTime now)
{
    std::lock_guard lock(m_mutex);
    m_wall = now;
}

std::size_t ManualClock::waiters() const
{
    std::lock_guard lock(m_mutex);
    return m_waiters;
}

bool ManualClock::await_waiters(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_waiters >= count; });
}

}  // namespace tovi
