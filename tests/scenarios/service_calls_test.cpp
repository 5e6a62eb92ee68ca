// Service calls from the pages on the real start-up: calls that hang at a service neither hold back
// other pages' calls nor outlive the program's exit.

#include "api/testing/fake_service.h"
#include "lib/testing/shell_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tovi::test {
namespace {

using namespace std::chrono_literals;
using api::test::FakeService;
using api::test::Reply;

constexpr auto watchdog = 10s;
constexpr int hung_calls = 4;  // more than the shell's executor starts with

// Runs the main thread until `done` holds, at most the watchdog.
bool pump_until(ShellFixture& shell, std::function<bool()> const& done)
{
    auto const end = std::chrono::steady_clock::now() + watchdog;
    while (!done() && std::chrono::steady_clock::now() < end)
        shell.host().wait_and_run(1ms);
    return done();
}

std::vector<framework::ReplyId> hang_account_calls(ShellFixture& shell, FakeService& hanging)
{
    std::vector<framework::ReplyId> calls;
    for (int call = 0; call < hung_calls; ++call)
        calls.push_back(shell.page("main").invoke_later("get_user_info", {{"apiUrl", hanging.base_url()}}));
    return calls;
}

TEST(ServiceCalls, AHungCallDoesNotHoldBackAnotherPagesCall)
{
    FakeService hanging;
    hanging.script("/api/my-info", {Reply::hang()});
    FakeService answering;
    answering.script("/api/my-info", {Reply::json(200, R"({"errCode":0,"errMsg":"ok","data":{}})")});
    // The client's time limits stand still: the hung calls stay hung however long this takes.
    ManualClock still;
    ShellFixture shell({.service_clock = &still});
    **shell.state().sid.lock() = "session";
    auto const calls = hang_account_calls(shell, hanging);
    ASSERT_TRUE(hanging.wait_for_requests(hung_calls, watchdog)) << "the calls are stuck at the service";

    auto const fifth = shell.page("result").invoke_later("get_user_info", {{"apiUrl", answering.base_url()}});
    EXPECT_TRUE(pump_until(shell, [&] { return shell.page("result").answer(fifth).has_value(); }))
        << "the fifth call waited for a hung one";
    for (auto const call : calls)
        EXPECT_FALSE(shell.page("main").answer(call)) << "a hung call was answered";
}

TEST(ServiceCalls, QuitWhileAccountCallsHangEndsCleanly)
{
    FakeService hanging;  // outlives the program: the calls still hang when it ends
    hanging.script("/api/my-info", {Reply::hang()});
    ShellFixture shell;
    **shell.state().sid.lock() = "session";
    (void)hang_account_calls(shell, hanging);
    ASSERT_TRUE(hanging.wait_for_requests(hung_calls, watchdog)) << "the calls are stuck at the service";

    shell.host().click_menu("main-tray", "quit");
    shell.run();
    ASSERT_TRUE(shell.host().quit_requested());
    EXPECT_EQ(shell.finish(), 0);
    EXPECT_FALSE(shell.log.logged("[App] Exit did not wait for")) << "the calls were not cancelled";
}

}  // namespace
}  // namespace tovi::test
