#include "base/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tovi {
using namespace std::chrono_literals;

TEST(ManualClock, SleeperWakesOnlyWhenTimeIsReached)
{
    ManualClock clock;
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        clock.sleep_for(800ms);
        woke = true;
    });
    ASSERT_TRUE(clock.await_waiters(1));
    clock.advance(799ms);
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(woke);
    clock.advance(1ms);
    sleeper.join();
    EXPECT_TRUE(woke);
}

TEST(ManualClock, WaitEndsByConditionOrByDeadline)
{
    ManualClock clock;
    std::mutex mutex;
    std::condition_variable condition;
    bool ready = false;

    std::thread by_condition([&] {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(clock.wait_for(condition, lock, 5s, [&] { return ready; }));
    });
    ASSERT_TRUE(clock.await_waiters(1));
    {
        std::lock_guard lock(mutex);
        ready = true;
    }
    condition.notify_all();
    by_condition.join();

    ready = false;
    std::thread by_deadline([&] {
        std::unique_lock lock(mutex);
        EXPECT_FALSE(clock.wait_for(condition, lock, 5s, [&] { return ready; }));
    });
    ASSERT_TRUE(clock.await_waiters(1));
    clock.advance(5s);
    by_deadline.join();
}

TEST(ManualClock, WallClockMovesWithSteadyClock)
{
    ManualClock clock;
    auto const wall = clock.wall_now();
    auto const steady = clock.steady_now();
    clock.advance(1500ms);
    EXPECT_EQ(clock.steady_now() - steady, 1500ms);
    EXPECT_EQ(clock.wall_now() - wall, 1500ms);
}

}  // namespace tovi
