#pragma once
// Thread ids of the simulated desktop: each real thread that calls in gets a small stable id, as
// GetCurrentThreadId would give. Simulated applications' threads use ids from another range.

#include "os/win32.h"

#include <map>
#include <mutex>
#include <thread>

namespace sim {

class ThreadIds {
public:
    os::ThreadId current()
    {
        std::lock_guard lock(m_mutex);
        auto [entry, added] = m_ids.try_emplace(std::this_thread::get_id(), m_next);
        if (added)
            ++m_next;
        return entry->second;
    }

private:
    std::mutex m_mutex;
    std::map<std::thread::id, os::ThreadId> m_ids;
    os::ThreadId m_next = 100;
};

}  // namespace sim
