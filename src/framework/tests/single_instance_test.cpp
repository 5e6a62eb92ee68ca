// The single-instance plugin and the hand-over on the simulated transport: what is sent, answered
// and reported, whatever carries it. The Linux transport has its own tests (os/linux), and real
// processes meet over it in instance_process_test.

#include "framework/plugins/single_instance.h"
#include "framework/tests/test_app.h"
#include "os/sim/instance_transport.h"

#include <gtest/gtest.h>

#include <future>

namespace tovi::framework {
namespace {

using test::TestApp;

struct Launch {
    std::vector<std::string> args;
    std::string cwd;
};

struct SingleInstanceTest : ::testing::Test {
    TestApp launch(std::vector<std::string> args, std::vector<Launch>* received, bool* setup_ran,
                   std::vector<std::string>* failures = nullptr)
    {
        Builder builder;
        builder.args(std::move(args))
            .plugin(std::make_unique<plugins::SingleInstancePlugin>(
                [received](AppHandle const&, std::vector<std::string> const& a, std::string const& cwd) {
                    received->push_back({a, cwd});
                },
                transport, place))
            .setup([setup_ran](AppHandle const&) -> std::expected<void, Error> {
                *setup_ran = true;
                return {};
            });
        if (failures)
            builder.failure_sink([failures](std::string_view failure) { failures->emplace_back(failure); });
        return TestApp::build(builder);
    }

    // A later launch handed over directly; what it reported goes to `said`.
    std::future<int> hand_over(std::vector<std::string> args, std::vector<std::string>& said)
    {
        return std::async(std::launch::async, [this, args = std::move(args), &said] {
            auto outcome = plugins::claim_or_hand_over(transport, place, args, "/",
                                                       [&](std::string_view line) { said.emplace_back(line); });
            auto const* handed = std::get_if<plugins::HandedOver>(&outcome);
            return handed ? handed->exit_code : -1;
        });
    }

    sim::InstanceTransport transport{"/sim"};
    std::filesystem::path place = "/sim/instance";
};

TEST_F(SingleInstanceTest, SecondLaunchIsAcknowledgedOnceTheFirstTookIt)
{
    std::vector<Launch> first_received, second_received;
    bool first_setup = false, second_setup = false;
    auto first = launch({"tovi"}, &first_received, &first_setup);
    first.start();
    ASSERT_TRUE(first_setup);

    auto second = launch({"tovi", "qorn-tovi://auth?ticket=1", "--flag"}, &second_received, &second_setup);
    // The second launch waits for the acknowledgement, which comes from the first's main thread.
    auto second_exit = std::async(std::launch::async, [&] { return second.app->start(); });
    EXPECT_EQ(second_exit.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the launch ended before the first instance took it";
    ASSERT_TRUE(first.host->wait_and_run());
    EXPECT_EQ(second_exit.get(), 0);
    EXPECT_FALSE(second_setup);
    EXPECT_FALSE(second.host->has_window("main"));  // it never made a window

    ASSERT_EQ(first_received.size(), 1u);
    EXPECT_EQ(first_received[0].args, (std::vector<std::string>{"tovi", "qorn-tovi://auth?ticket=1", "--flag"}));
    EXPECT_EQ(first_received[0].cwd, std::filesystem::current_path().string());
    EXPECT_TRUE(second_received.empty());

    first.app->finish();
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<os::InstanceClaim>>(transport.claim(place)))
        << "the first instance kept its claim after it ended";
}

TEST_F(SingleInstanceTest, ALaunchTheFirstDoesNotTakeEndsNonZeroAndSaysWhy)
{
    std::vector<Launch> received;
    bool setup_ran = false;
    auto first = launch({"tovi"}, &received, &setup_ran);
    first.start();

    // Over the limit: refused by the launch itself, before anything is sent.
    std::vector<std::string> said;
    EXPECT_EQ(hand_over({"tovi", std::string(plugins::launch_message_limit, 'x')}, said).get(), 1);
    EXPECT_EQ(said, std::vector<std::string>{"Another instance is running and did not take this launch: its "
                                             "arguments take 1048606 bytes, over the limit of 1048576 bytes (1 MiB)"});

    // What the first instance answers a peer that sends too much or nonsense.
    struct Case {
        std::string sent;
        std::string answer;
    };
    std::vector<Case> const cases{
        {std::string(plugins::launch_message_limit + 1, ' '),
         "refused: the launch exceeds the limit of 1048576 bytes (1 MiB)"},
        {"not json", "refused: the launch message was incomplete or malformed"},
        {R"({"args": "tovi"})", "refused: the launch message was incomplete or malformed"},
    };
    for (auto const& c : cases) {
        auto link = transport.connect(place);
        ASSERT_TRUE(link);
        auto const answer = link->exchange(c.sent, std::chrono::seconds(5));
        EXPECT_EQ(answer.value_or("no answer"), c.answer) << c.sent.substr(0, 20);
    }
    first.host->run_until_idle();
    EXPECT_TRUE(received.empty());

    // Taken by the first instance's serving thread, but the application ends before its main thread
    // takes the launch: the launch hears nothing and must not report success.
    said.clear();
    auto unanswered = hand_over({"tovi", "late"}, said);
    EXPECT_EQ(unanswered.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    first.app->finish();
    first.app.reset();  // what the main thread had queued goes with the application
    EXPECT_EQ(unanswered.get(), 1);
    EXPECT_EQ(said, std::vector<std::string>{
                        "Another instance is running and did not take this launch: it did not acknowledge the launch"});
    EXPECT_TRUE(received.empty());
}

TEST_F(SingleInstanceTest, WithoutAClaimTheProgramRunsAloneAndItsLogSaysWhy)
{
    transport.fail_next_claim(Error{"cannot open the lock file (Permission denied)"});
    std::vector<Launch> received;
    std::vector<std::string> failures;
    bool setup_ran = false;
    auto alone = launch({"tovi"}, &received, &setup_ran, &failures);
    alone.start();
    EXPECT_TRUE(setup_ran);
    EXPECT_EQ(failures, std::vector<std::string>{
                            "single instance: cannot open the lock file (Permission denied); running alone"});
    alone.app->finish();
}

}  // namespace
}  // namespace tovi::framework
