#pragma once
// Short-lived background threads that must not outlive what they touch (the os services, the
// clock): each module keeps its threads in a ThreadSet and offers a way to wait for them, so tests
// and the program's exit end cleanly instead of leaving detached threads behind.

#include "base/abandoned_threads.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tovi::platform {

class ThreadSet {
public:
    ~ThreadSet() { join_all(); }

    // Starts `body` on a new thread; threads that have ended are joined on the way, so a long
    // session does not pile them up. Exceptions from libraries stop at the thread's edge.
    template <class Body>
    void start(Body body)
    {
        auto ended = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([body = std::move(body), ended]() mutable {
            try {
                body();
            } catch (...) {
            }
            ended->store(true);
        });
        std::lock_guard lock(m_mutex);
        std::erase_if(m_threads, [](Entry& entry) {
            if (!entry.ended->load())
                return false;
            entry.thread.join();
            return true;
        });
        m_threads.push_back(Entry{std::move(thread), std::move(ended)});
    }

    // Joins every thread started so far, including those started while waiting. Never called from
    // one of the set's own threads.
    void join_all()
    {
        for (;;) {
            std::vector<Entry> threads;
            {
                std::lock_guard lock(m_mutex);
                threads.swap(m_threads);
            }
            if (threads.empty())
                return;
            for (auto& entry : threads)
                entry.thread.join();
        }
    }

    // As join_all, but waits only until `deadline`: a thread still running then is abandoned (see
    // base/abandoned_threads.h). Answers how many were.
    std::size_t join_all_until(ExitDeadline deadline)
    {
        std::size_t left = 0;
        for (;;) {
            std::vector<Entry> threads;
            {
                std::lock_guard lock(m_mutex);
                threads.swap(m_threads);
            }
            if (threads.empty())
                return left;
            for (auto& entry : threads) {
                if (wait_for_end(*entry.ended, deadline)) {
                    entry.thread.join();
                } else {
                    abandon_thread(std::move(entry.thread));
                    ++left;
                }
            }
        }
    }

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    std::mutex m_mutex;
    std::vector<Entry> m_threads;
};

}  // namespace tovi::platform
