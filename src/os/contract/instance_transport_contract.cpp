// What every os::InstanceTransport does between two launches of the same user: one claim at a
// time, a launch's message read whole or marked as not, its answer carried back, and serving that
// ends when asked. What keeps other users out is each backend's own test.

#include "os/contract/contract.h"

#include <future>

namespace tovi::os::contract {
namespace {

using namespace std::chrono_literals;
using Received = ForwardedLaunch::Received;

// Generous: a loaded machine may be slow, and a hang must still fail instead of waiting forever.
constexpr auto watchdog = 20s;

class InstanceTransportContract : public Contract {
protected:
    std::unique_ptr<InstanceClaim> claim()
    {
        auto attempt = transport->claim(place);
        if (auto const* error = std::get_if<tovi::Error>(&attempt))
            ADD_FAILURE() << "no claim: " << error->text();
        auto* claimed = std::get_if<std::unique_ptr<InstanceClaim>>(&attempt);
        return claimed ? std::move(*claimed) : nullptr;
    }

    // Serves one launch on another thread: answers "ok: <message>" unless told not to, and tells
    // how the message arrived.
    std::future<std::optional<Received>> serve_one(InstanceClaim& first, std::size_t limit, bool answer = true)
    {
        return std::async(std::launch::async, [&first, limit, answer]() -> std::optional<Received> {
            auto launch = first.next_launch(limit, 2s);
            if (!launch)
                return std::nullopt;
            if (answer)
                launch->answer("ok: " + launch->message());
            return launch->received();
        });
    }

    std::shared_ptr<InstanceTransport> transport = make_instance_transport(scratch());
    std::filesystem::path place = instance_place(scratch());
};

TEST_F(InstanceTransportContract, OneClaimAtATimeGivenUpWithItsOwner)
{
    EXPECT_FALSE(transport->connect(place)) << "a line to a place nobody claimed";
    auto first = claim();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->listening());
    EXPECT_EQ(first->place(), place);
    EXPECT_TRUE(std::holds_alternative<ClaimHeldElsewhere>(transport->claim(place)));
    first.reset();
    EXPECT_TRUE(claim()) << "the claim was not given up with its owner";
}

TEST_F(InstanceTransportContract, ALaunchIsReadWholeAndHearsItsAnswer)
{
    auto first = claim();
    ASSERT_TRUE(first);
    struct Case {
        std::string message;
        bool answered;
        std::expected<std::string, InstanceLink::Failure> heard;
        Received received;
    };
    Case const cases[] = {
        {"exactly 16 bytes", true, "ok: exactly 16 bytes", Received::Complete},
        {"qorn-tovi://ü", true, "ok: qorn-tovi://ü", Received::Complete},
        {std::string(17, 'x'), false, std::unexpected(InstanceLink::Failure::NoAnswer), Received::TooLarge},
        // Dropped unanswered: the launch learns at once that nothing was taken.
        {"hello", false, std::unexpected(InstanceLink::Failure::NoAnswer), Received::Complete},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.message);
        auto served = serve_one(*first, 16, c.answered);
        auto link = transport->connect(place);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->exchange(c.message, watchdog), c.heard);
        ASSERT_EQ(served.wait_for(watchdog), std::future_status::ready);
        EXPECT_EQ(served.get(), c.received);
    }
}

TEST_F(InstanceTransportContract, ServingEndsWhenStoppedFromAnotherThread)
{
    auto first = claim();
    ASSERT_TRUE(first);
    auto served = serve_one(*first, 16);
    first->stop_serving();
    ASSERT_EQ(served.wait_for(watchdog), std::future_status::ready) << "serving went on after it was stopped";
    EXPECT_EQ(served.get(), std::nullopt);
    EXPECT_FALSE(first->next_launch(16, 100ms));
}

}  // namespace
}  // namespace tovi::os::contract
