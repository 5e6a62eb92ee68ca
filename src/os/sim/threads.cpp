#include "os/sim/threads.h"

#include <utility>

namespace tovi::sim {

std::expected<void, std::error_code> Threads::run_with_stack(std::size_t stack_bytes, std::function<void()> const& work)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(stack_bytes);
        if (m_failure)
            return std::unexpected(*std::exchange(m_failure, std::nullopt));
    }
    std::thread(work).join();
    return {};
}

void Threads::fail_next(std::error_code error)
{
    std::lock_guard lock(m_mutex);
    m_failure = error;
}

std::vector<std::size_t> Threads::stack_requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

}  // namespace tovi::sim
