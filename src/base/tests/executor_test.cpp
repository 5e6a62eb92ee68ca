#include "base/executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// Every wait on another thread has a watchdog so that a hang fails the test instead of stalling it.
constexpr auto watchdog = 5s;

template <class T>
bool arrives(std::future<T>& future)
{
    return future.wait_for(watchdog) == std::future_status::ready;
}

TEST(CancelToken, CallbacksRunOnceAndRegistrationsEnd)
{
    CancelSource source;
    int fired = 0, dropped = 0;
    auto kept = source.token().on_cancel([&] { ++fired; });
    {
        auto gone = source.token().on_cancel([&] { ++dropped; });
    }
    source.cancel();
    source.cancel();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(source.token().cancelled());

    // Registering on a cancelled token runs the callback at once.
    int late = 0;
    auto immediate = source.token().on_cancel([&] { ++late; });
    EXPECT_EQ(late, 1);
    EXPECT_FALSE(CancelToken{}.cancelled());
}

TEST(CancelToken, ChildFollowsParentButNotTheOtherWay)
{
    CancelSource parent;
    CancelSource child(parent.token());
    CancelSource sibling(parent.token());
    child.cancel();
    EXPECT_FALSE(parent.cancelled());
    EXPECT_FALSE(sibling.cancelled());
    parent.cancel();
    EXPECT_TRUE(sibling.cancelled());

    CancelSource already_cancelled(parent.token());
    EXPECT_TRUE(already_cancelled.cancelled());
}

TEST(Executor, RunsTasksAndSurvivesAThrowingOne)
{
    std::promise<std::string> reported;
    Executor executor(system_clock(), 2, [&](std::string_view text) { reported.set_value(std::string(text)); });
    executor.spawn([] { throw std::runtime_error("boom"); });
    auto report = reported.get_future();
    ASSERT_TRUE(arrives(report));
    EXPECT_EQ(report.get(), "[Executor] task failed: boom");

    std::promise<void> ran;
    executor.spawn([&] { ran.set_value(); });
    auto done = ran.get_future();
    EXPECT_TRUE(arrives(done));
}

TEST(Executor, DictationTasksNeverQueueBehindBlockedSharedWorkers)
{
    Executor executor(system_clock(), 2);
    std::promise<void> release;
    auto const released = release.get_future().share();
    for (int i = 0; i < 4; ++i)  // more stuck calls than shared workers
        executor.spawn([released] { released.wait(); });
    std::promise<void> ran;
    executor.spawn([&] { ran.set_value(); }, Lane::Dictation);
    auto done = ran.get_future();
    EXPECT_TRUE(arrives(done));
    release.set_value();
}

TEST(Executor, SharedLaneGrowsPastBlockedWorkersUpToItsBound)
{
    Executor executor(system_clock(), 2);
    std::promise<void> release;
    auto const released = release.get_future().share();
    std::atomic<std::size_t> blocked = 0;
    for (std::size_t i = 0; i < Executor::max_shared_workers; ++i)
        executor.spawn([&, released] {
            ++blocked;
            released.wait();
        });
    std::promise<void> ran;
    executor.spawn([&] { ran.set_value(); });
    auto done = ran.get_future();
    // Every worker the lane may have is blocked: the last task waits for one of them.
    EXPECT_EQ(done.wait_for(100ms), std::future_status::timeout);
    EXPECT_EQ(blocked, Executor::max_shared_workers);
    release.set_value();
    EXPECT_TRUE(arrives(done));
}

TEST(Executor, TimersFireWhenTheClockReachesThem)
{
    ManualClock clock;
    Executor executor(clock, 1);
    std::promise<void> fired;
    std::atomic<bool> dropped_fired = false;
    auto const start = clock.steady_now();
    auto timer = executor.call_at(start + 30s, [&] { fired.set_value(); });
    {
        auto dropped = executor.call_at(start + 10s, [&] { dropped_fired = true; });
    }
    auto done = fired.get_future();
    clock.advance(29s);
    EXPECT_EQ(done.wait_for(50ms), std::future_status::timeout);
    clock.advance(1s);
    EXPECT_TRUE(arrives(done));
    EXPECT_FALSE(dropped_fired);
}

TEST(Executor, SleepEndsAtItsDeadlineOrOnCancellation)
{
    ManualClock clock;
    Executor executor(clock, 2);
    CancelSource cancel;
    std::promise<bool> slept, cancelled_sleep;
    executor.spawn([&] { slept.set_value(executor.sleep_for(500ms, CancelToken{})); });
    executor.spawn([&] { cancelled_sleep.set_value(executor.sleep_for(1h, cancel.token())); });
    // The timer thread waits on the clock too.
    ASSERT_TRUE(clock.await_waiters(3));
    clock.advance(500ms);
    auto first = slept.get_future();
    ASSERT_TRUE(arrives(first));
    EXPECT_TRUE(first.get());
    cancel.cancel();
    auto second = cancelled_sleep.get_future();
    ASSERT_TRUE(arrives(second));
    EXPECT_FALSE(second.get());
}

TEST(Executor, ShutdownCancelsRunningTasksAndDropsQueuedOnes)
{
    ManualClock clock;
    std::atomic<bool> queued_ran = false;
    std::atomic<int> woke_cancelled = 0;
    std::atomic<int> started = 0;
    {
        Executor executor(clock, 1);
        // The dictation lane does not grow: with its workers busy, a further task waits in the queue.
        for (std::size_t i = 0; i < Executor::dictation_workers; ++i)
            executor.spawn(
                [&] {
                    ++started;
                    woke_cancelled += !executor.sleep_for(1h, executor.shutdown_token());
                },
                Lane::Dictation);
        executor.spawn([&] { queued_ran = true; }, Lane::Dictation);
        auto const end = std::chrono::steady_clock::now() + watchdog;
        while (started < int(Executor::dictation_workers) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(started, int(Executor::dictation_workers));
    }
    EXPECT_EQ(woke_cancelled, int(Executor::dictation_workers));
    EXPECT_FALSE(queued_ran);
}

TEST(Executor, ShutdownAtADeadlineAbandonsWhatIgnoresCancellation)
{
    Executor executor(system_clock(), 1);
    std::promise<void> release, started;
    auto const released = release.get_future().share();
    executor.spawn([&, released] {
        started.set_value();
        released.wait();  // a call that cancelling does not reach
    });
    auto running = started.get_future();
    ASSERT_TRUE(arrives(running));
    EXPECT_EQ(executor.shutdown(std::chrono::steady_clock::now() + 50ms), 1u);
    EXPECT_TRUE(threads_abandoned());
    std::atomic<bool> spawned_ran = false;
    executor.spawn([&] { spawned_ran = true; });
    release.set_value();
    join_abandoned_threads();
    executor.shutdown();  // now waits for the released worker
    EXPECT_EQ(executor.shutdown(std::chrono::steady_clock::now()), 0u);
    EXPECT_FALSE(spawned_ran);
}

}  // namespace
}  // namespace tovi
