#include "base/abandoned_threads.h"

#include <mutex>
#include <thread>
#include <vector>

namespace tovi {
namespace {

struct Abandoned {
    std::mutex mutex;
    std::vector<std::function<void()>> joins;
};

Abandoned& abandoned()
{
    static auto* created = new Abandoned;  // never destroyed: its threads may outlive every destructor
    return *created;
}

}  // namespace

bool wait_for_end(std::atomic<bool> const& ended, ExitDeadline deadline)
{
    while (!ended.load()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace detail {
void keep_abandoned(std::function<void()> join)
{
    std::lock_guard lock(abandoned().mutex);
    abandoned().joins.push_back(std::move(join));
}
}  // namespace detail

bool threads_abandoned()
{
    std::lock_guard lock(abandoned().mutex);
    return !abandoned().joins.empty();
}

void join_abandoned_threads()
{
    std::vector<std::function<void()>> joins;
    {
        std::lock_guard lock(abandoned().mutex);
        joins.swap(abandoned().joins);
    }
    for (auto& join : joins)
        join();
}

}  // namespace tovi
