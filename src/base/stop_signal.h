#pragma once
// The stop request of one of the program's threads, which a sleeping thread wakes up for at once.
// Our own rather than std::stop_token: waking a sleeper through a std::stop_callback (which
// std::condition_variable_any's stop-aware wait uses too) can hang with mingw-w64's libstdc++ 12,
// which has no futexes: destroying a stop_callback whose callback another thread has just run may
// wait forever. Any thread may ask; the thread that owns it waits.

#include "base/clock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tovi {

class StopSignal {
public:
    void request_stop();
    bool stop_requested() const { return m_stopped.load(); }
    // Sleeps `duration` on `clock` and wakes as soon as a stop is requested; answers whether it was.
    bool sleep_for(Clock& clock, Clock::Duration duration) const;
    // Sleeps until a stop is requested.
    void wait() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_requested;
    std::atomic<bool> m_stopped = false;
};

}  // namespace tovi
