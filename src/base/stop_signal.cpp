#include "base/stop_signal.h"

namespace tovi {

void StopSignal::request_stop()
{
    {
        // Set under the lock, so a sleeper cannot look at the flag, miss it and then miss the notify.
        std::lock_guard lock(m_mutex);
        m_stopped.store(true);
    }
    m_requested.notify_all();
}

bool StopSignal::sleep_for(Clock& clock, Clock::Duration duration) const
{
    std::unique_lock lock(m_mutex);
    return clock.wait_for(m_requested, lock, duration, [&] { return m_stopped.load(); });
}

void StopSignal::wait() const
{
    std::unique_lock lock(m_mutex);
    m_requested.wait(lock, [&] { return m_stopped.load(); });
}

}  // namespace tovi
