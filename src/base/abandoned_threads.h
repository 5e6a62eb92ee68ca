#pragma once
// Threads the program's exit stopped waiting for: stuck in a call that may never return (UI
// Automation, an audio server that stopped answering). They hold nothing that must be saved, so
// the exit goes on without them. They are kept here rather than detached: the program then ends
// its process without tearing down what they may still touch, and tests join them once they have
// released the hang. Any thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace tovi {

// How long the program's exit waits, in all, for threads to end; stalls are in real time, so
// this is too (the program's clock may be a test's clock standing still).
inline constexpr auto exit_budget = std::chrono::seconds(1);
using ExitDeadline = std::chrono::steady_clock::time_point;

// Waits until `ended` holds or `deadline` passes; true when it ended.
bool wait_for_end(std::atomic<bool> const& ended, ExitDeadline deadline);

namespace detail {
void keep_abandoned(std::function<void()> join);
}

// Keeps a std::thread or std::jthread that may never end.
template <class Thread>
void abandon_thread(Thread thread)
{
    auto held = std::make_shared<Thread>(std::move(thread));
    detail::keep_abandoned([held] {
        if (held->joinable())
            held->join();
    });
}

bool threads_abandoned();
// Joins every abandoned thread: for tests, after they released what the threads were stuck in.
void join_abandoned_threads();

}  // namespace tovi
