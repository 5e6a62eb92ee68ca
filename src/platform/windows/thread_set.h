#pragma once
// Short-lived background threads that must not outlive what they touch (the os services, the
// clock): each module keeps its threads in a ThreadSet and offers a way to wait for them, so tests
// and the program's exit end cleanly instead of leaving detached threads behind.

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tovi::platform {

class ThreadSet {
public:
    ~ThreadSet() { join_all(); }

    // Starts `body` on a new thread. Exceptions from libraries stop at the thread's edge.
    template <class Body>
    void start(Body body)
    {
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back([body = std::move(body)]() mutable {
            try {
                body();
            } catch (...) {
            }
        });
    }

    // Joins every thread started so far, including those started while waiting. Never called from
    // one of the set's own threads.
    void join_all()
    {
        for (;;) {
            std::vector<std::thread> threads;
            {
                std::lock_guard lock(m_mutex);
                threads.swap(m_threads);
            }
            if (threads.empty())
                return;
            for (auto& thread : threads)
                thread.join();
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

}  // namespace tovi::platform
