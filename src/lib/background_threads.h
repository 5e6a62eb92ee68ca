#pragma once
// The shell's long-lived threads (the device watcher and the like). They hold the application
// handle, so the exit event stops and joins them before the application goes away.

#include "framework/app.h"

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

private:
    std::mutex m_mutex;
    std::vector<std::jthread> m_threads;
};

// The managed BackgroundThreads.
BackgroundThreads& background_threads(framework::AppHandle const& app);

}  // namespace tovi
