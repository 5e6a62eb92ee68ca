#pragma once
// The program's long-lived and one-off threads (the device watcher, the hook-event handler, a debug
// playback, the microphone test). Every thread the program starts is kept here instead of being
// detached, so the exit can stop and join them, or count the ones it had to abandon, before what
// they touch goes away. Any thread.

#include "base/abandoned_threads.h"
#include "base/stop_signal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace tovi {

class BackgroundThreads {
public:
    // Receives the text of an exception that ended a thread.
    using FailureSink = std::function<void(std::string_view)>;

    explicit BackgroundThreads(FailureSink report_failure = {}) : m_report_failure(std::move(report_failure)) {}
    ~BackgroundThreads() { stop_all(); }
    BackgroundThreads(BackgroundThreads const&) = delete;
    BackgroundThreads& operator=(BackgroundThreads const&) = delete;

    // Runs `body` on a new thread; `body` ends when its signal asks it to. Answers that signal, so
    // the caller can stop this one thread early.
    std::shared_ptr<StopSignal> start(std::function<void(StopSignal const&)> body);
    // Asks every thread to stop and waits for them.
    void stop_all();
    // For the exit: as stop_all, but a thread still running at `deadline` (the audio pre-warm on an
    // audio server that does not answer) is abandoned. Answers how many were.
    std::size_t stop_all(ExitDeadline deadline);

private:
    struct Entry {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> ended;
        std::shared_ptr<StopSignal> stop;
    };
    std::vector<Entry> take_all_asking_to_stop();
    // Joins the threads that have ended, so one-off threads do not pile up.
    void reap_ended();

    FailureSink m_report_failure;
    std::mutex m_mutex;
    std::vector<Entry> m_threads;
};

}  // namespace tovi
