#include "base/background_threads.h"
#include "base/stop_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// Waits in real time (a generous watchdog) until `done` holds.
bool eventually(std::atomic<bool> const& done)
{
    auto const give_up = std::chrono::steady_clock::now() + 10s;
    while (!done.load() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(1ms);
    return done.load();
}

TEST(StopSignal, SleepEndsByTimeOrByAStopRequestedBeforeOrDuring)
{
    ManualClock clock;
    StopSignal stopped_before;
    stopped_before.request_stop();
    EXPECT_TRUE(stopped_before.sleep_for(clock, 2s));

    StopSignal by_time;
    std::jthread timed([&] { EXPECT_FALSE(by_time.sleep_for(clock, 2s)); });
    ASSERT_TRUE(clock.await_waiters(1));
    clock.advance(2s);
    timed.join();

    StopSignal by_stop;
    std::jthread stopped([&] { EXPECT_TRUE(by_stop.sleep_for(clock, 2s)); });
    ASSERT_TRUE(clock.await_waiters(1));
    by_stop.request_stop();
    stopped.join();  // no time passed: the request woke it
}

// On the real clock a stop wakes a thread asleep for an hour, and the thread does not wake before.
TEST(StopSignal, WakesARealSleeperOnlyWhenStopped)
{
    StopSignal stop;
    std::atomic<bool> slept = false, waited = false;
    std::jthread sleeper([&] {
        EXPECT_TRUE(stop.sleep_for(system_clock(), std::chrono::hours(1)));
        slept = true;
    });
    std::jthread waiter([&] {
        stop.wait();
        waited = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(slept.load());
    EXPECT_FALSE(waited.load());
    stop.request_stop();
    EXPECT_TRUE(eventually(slept));
    EXPECT_TRUE(eventually(waited));
}

TEST(BackgroundThreads, StopsOneThreadByItsSignalAndTheRestTogether)
{
    BackgroundThreads threads;
    std::atomic<bool> first_ended = false, second_ended = false;
    auto first = threads.start([&](StopSignal const& stop) {
        stop.wait();
        first_ended = true;
    });
    threads.start([&](StopSignal const& stop) {
        while (!stop.sleep_for(system_clock(), std::chrono::hours(1))) {
        }
        second_ended = true;
    });
    first->request_stop();
    EXPECT_TRUE(eventually(first_ended));
    EXPECT_FALSE(second_ended.load());
    threads.stop_all();
    EXPECT_TRUE(second_ended.load());
}

}  // namespace
}  // namespace tovi
