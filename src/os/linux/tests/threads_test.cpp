#include "os/linux/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <limits>
#include <thread>

namespace os::lnx {
namespace {

TEST(LinuxThreads, RunsTheWorkOnAThreadWithTheStackAskedFor)
{
    // More than any system's default, so a size that is not passed on shows.
    constexpr std::size_t asked = 24 * 1024 * 1024;
    Threads threads;
    std::size_t stack = 0;
    std::thread::id worker;
    ASSERT_TRUE(threads.run_with_stack(asked, [&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        worker = std::this_thread::get_id();
    }));
    EXPECT_GE(stack, asked);
    EXPECT_NE(worker, std::this_thread::get_id());

    bool ran = false;
    auto const impossible = threads.run_with_stack(std::numeric_limits<std::size_t>::max() / 2, [&] { ran = true; });
    ASSERT_FALSE(impossible);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace os::lnx
