// What every os::Threads does: the work runs on a thread of its own with the stack asked for, the
// call returns when it has ended, and a thread the system cannot make is an error with no work run.

#include "os/contract/contract.h"

#include <limits>
#include <thread>

namespace tovi::os::contract {
namespace {

class ThreadsContract : public Contract {};

TEST_F(ThreadsContract, RunsTheWorkOnAThreadWithTheStackAskedFor)
{
    // More than any system's default (1 MiB on Windows, 8 MiB on Linux), so a size not passed on shows.
    constexpr std::size_t asked = 24 * 1024 * 1024;
    auto const threads = make_threads(scratch());
    std::optional<std::size_t> stack;
    std::thread::id worker;
    bool ended = false;
    ASSERT_TRUE(threads->run_with_stack(asked, [&] {
        stack = current_stack_reservation();
        worker = std::this_thread::get_id();
        ended = true;
    }));
    EXPECT_TRUE(ended) << "the call returned before the work ended";
    EXPECT_NE(worker, std::this_thread::get_id());
    TOVI_CONTRACT_NEEDS("the stack size of a thread");
    ASSERT_TRUE(stack);
    EXPECT_GE(*stack, asked);
}

TEST_F(ThreadsContract, AStackTheSystemCannotGiveIsAnErrorAndNoWorkRuns)
{
    TOVI_CONTRACT_NEEDS("a limit on a thread's stack size");
    auto const threads = make_threads(scratch());
    bool ran = false;
    auto const impossible = threads->run_with_stack(std::numeric_limits<std::size_t>::max() / 2, [&] { ran = true; });
    EXPECT_FALSE(impossible);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tovi::os::contract
