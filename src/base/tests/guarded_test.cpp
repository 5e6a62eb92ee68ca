#include "base/guarded.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace tovi {

TEST(Guarded, GivesTheValueAndKeepsChanges)
{
    Guarded<int> value(1);
    {
        auto locked = value.lock();
        ASSERT_TRUE(locked);
        **locked = 2;
    }
    EXPECT_EQ(**value.lock(), 2);
}

TEST(Guarded, FailedHolderPoisonsTheMutex)
{
    Guarded<int> value(1);
    EXPECT_THROW(
        {
            auto locked = value.lock();
            **locked = 5;
            throw std::runtime_error("holder failed halfway");
        },
        std::runtime_error);
    EXPECT_TRUE(value.is_poisoned());
    EXPECT_EQ(value.lock().error(), LockFailure::Poisoned);
    EXPECT_EQ(value.try_lock().error(), LockFailure::Poisoned);
}

TEST(Guarded, LockTakenDuringUnwindingFromElsewhereIsNotPoisoned)
{
    // An exception already in flight when the lock was taken is not the holder's failure.
    Guarded<int> value(1);
    struct Cleanup {
        Guarded<int>& value;
        ~Cleanup() { auto locked = value.lock(); }
    };
    EXPECT_THROW(
        {
            Cleanup cleanup{value};
            throw std::runtime_error("unrelated");
        },
        std::runtime_error);
    EXPECT_FALSE(value.is_poisoned());
}

TEST(Guarded, TryLockReportsBusyWithoutWaiting)
{
    Guarded<int> value(1);
    auto held = value.lock();
    std::thread other([&] { EXPECT_EQ(value.try_lock().error(), LockFailure::Busy); });
    other.join();
}

TEST(Guarded, PoisonOnDemandAndClear)
{
    Guarded<int> value(1);
    value.poison();
    EXPECT_FALSE(value.lock());
    value.clear_poison();
    EXPECT_TRUE(value.lock());
}

}  // namespace tovi
