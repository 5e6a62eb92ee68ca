#pragma once
// Threads of the simulated desktop. Thread ids: each real thread that calls in gets a small stable
// id, as GetCurrentThreadId would give; simulated applications' threads use ids from another range.
// Threads with a chosen stack: the request is recorded, the work runs on a std::thread.

#include "os/threads.h"
#include "os/win32.h"

#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tovi::sim {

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

// Not modelled: the stack size itself; the work gets the default stack.
class Threads final : public os::Threads {
public:
    std::expected<void, std::error_code> run_with_stack(std::size_t stack_bytes,
                                                        std::function<void()> const& work) override;

    // The next thread is not created: it fails with `error` and the work does not run.
    void fail_next(std::error_code error);
    // The stack size of each thread asked for, failed ones too, in order.
    std::vector<std::size_t> stack_requests() const;

private:
    mutable std::mutex m_mutex;
    std::optional<std::error_code> m_failure;
    std::vector<std::size_t> m_requests;
};

}  // namespace tovi::sim
