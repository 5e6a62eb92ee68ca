#pragma once
// For tests of code that waits on the clock: runs the code on its own thread and moves the manual
// clock forward 1 ms at a time while anything waits on it, until the code returns. Real time is
// bounded by a watchdog, so a hang fails fast instead of stalling the suite.

#include "base/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace tovi::platform::test {

inline constexpr auto watchdog = std::chrono::seconds(10);

// `on_first_wait` runs once the code first waits on the clock, before the clock moves: a test arms
// a fault there for a later step (after the modifier release, say).
template <class Work>
auto run_on_clock(ManualClock& clock, Work work, std::function<void()> const& on_first_wait = {})
{
    auto done = std::async(std::launch::async, std::move(work));
    auto const give_up = std::chrono::steady_clock::now() + watchdog;
    if (on_first_wait) {
        if (!clock.await_waiters(1, watchdog)) {
            std::fputs("run_on_clock: the code never waited on the clock\n", stderr);
            std::abort();
        }
        on_first_wait();
    }
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (!clock.await_waiters(1, std::chrono::milliseconds(1)))
            continue;
        auto const waiting = clock.waiters();
        clock.advance(std::chrono::milliseconds(1));
        // Give a thread whose time has come the chance to run before time moves on again, so the
        // code's waits are not overshot by much.
        auto const settle = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        while (clock.waiters() == waiting && std::chrono::steady_clock::now() < settle)
            std::this_thread::yield();
        if (std::chrono::steady_clock::now() > give_up) {
            std::fputs("run_on_clock: watchdog expired, the code under test hangs\n", stderr);
            std::abort();
        }
    }
    return done.get();
}

}  // namespace tovi::platform::test
