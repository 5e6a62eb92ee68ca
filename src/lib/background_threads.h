#pragma once
// The shell's long-lived threads (the device watcher and the like). They hold the application
// handle, so the exit event stops and joins them before the application goes away.

#include "base/abandoned_threads.h"
#include "framework/app.h"

#include <atomic>
#include <memory>

#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace tovi {

class BackgroundThreads {
public:
    ~BackgroundThreads() { stop_all(); }
    void start(std::function<void(std::stop_token)> body);
    // Asks every thread to stop and waits for them.
    void stop_all();
    // For the exit: as stop_all, but a thread still running at `deadline` (the audio pre-warm on an
    // audio server that does not answer) is abandoned. Answers how many were.
    std::size_t stop_all(ExitDeadline deadline);

private:
    struct Entry {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<Entry> take_all_asking_to_stop();

    std::mutex m_mutex;
    std::vector<Entry> m_threads;
};

// The managed BackgroundThreads.
BackgroundThreads& background_threads(framework::AppHandle const& app);

}  // namespace tovi
