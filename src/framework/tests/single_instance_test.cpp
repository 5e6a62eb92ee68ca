#include "framework/plugins/single_instance.h"
#include "framework/tests/test_app.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

namespace tovi::framework {
namespace {

using test::TestApp;

struct Launch {
    std::vector<std::string> args;
    std::string cwd;
};

struct SingleInstanceTest : ::testing::Test {
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 fmt::format("tovi-instance-test-{}-{}", ::getpid(),
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        socket = folder / "instance";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    TestApp launch(std::vector<std::string> args, std::vector<Launch>* received, bool* setup_ran)
    {
        Builder builder;
        builder.args(std::move(args))
            .plugin(std::make_unique<plugins::SingleInstancePlugin>(
                [received](AppHandle const&, std::vector<std::string> const& a, std::string const& cwd) {
                    received->push_back({a, cwd});
                },
                socket))
            .setup([setup_ran](AppHandle const&) -> std::expected<void, Error> {
                *setup_ran = true;
                return {};
            });
        return TestApp::build(builder);
    }

    std::filesystem::path folder, socket;
};

TEST_F(SingleInstanceTest, SecondLaunchIsAcknowledgedOnceTheFirstTookIt)
{
    std::vector<Launch> first_received, second_received;
    bool first_setup = false, second_setup = false;
    auto first = launch({"tovi"}, &first_received, &first_setup);
    first.start();
    ASSERT_TRUE(first_setup);
    struct stat info {};
    ASSERT_EQ(::stat(socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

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
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST_F(SingleInstanceTest, ALaunchTheFirstDoesNotTakeEndsNonZeroAndSaysWhy)
{
    std::vector<Launch> received;
    bool setup_ran = false;
    auto first = launch({"tovi"}, &received, &setup_ran);
    first.start();

    // Over the limit: refused by the launch itself, before anything is sent.
    std::vector<std::string> const huge{"tovi", std::string(plugins::launch_message_limit, 'x')};
    ::testing::internal::CaptureStderr();
    auto const outcome = plugins::claim_or_hand_over(socket, huge, "/");
    auto const said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<plugins::HandedOver>(outcome));
    EXPECT_EQ(std::get<plugins::HandedOver>(outcome).exit_code, 1);
    EXPECT_NE(said.find("over the limit of 1048576 bytes"), std::string::npos) << said;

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
        int const peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        std::size_t sent = 0;
        while (sent < c.sent.size()) {
            auto const n = ::send(peer, c.sent.data() + sent, c.sent.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;  // the first instance stopped reading at the limit
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(peer, SHUT_WR);
        std::string answer;
        char buffer[256];
        for (ssize_t n; (n = ::recv(peer, buffer, sizeof(buffer), 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
        ::close(peer);
        EXPECT_EQ(answer, c.answer) << c.sent.substr(0, 20);
    }
    first.host->run_until_idle();
    EXPECT_TRUE(received.empty());
    first.app->finish();
}

TEST_F(SingleInstanceTest, ASocketLeftByADeadInstanceDoesNotStopTheNextLaunch)
{
    {
        std::vector<Launch> ignored;
        bool ran = false;
        auto crashed = launch({"tovi"}, &ignored, &ran);
        crashed.start();
        // Simulate a crash: the socket file stays, nobody listens on it any more.
        auto copy = folder / "kept";
        std::filesystem::create_hard_link(socket, copy);
        crashed.app->finish();
        std::filesystem::rename(copy, socket);
    }
    ASSERT_TRUE(std::filesystem::exists(socket));
    std::vector<Launch> received;
    bool setup_ran = false;
    auto next = launch({"tovi"}, &received, &setup_ran);
    next.start();
    EXPECT_TRUE(setup_ran);
    next.app->finish();
}

TEST(SingleInstanceSocket, LivesInAFolderOnlyTheUserCanEnter)
{
    auto const path = plugins::default_instance_socket("com.tovi.test");
    ASSERT_TRUE(path);
    struct stat info {};
    ASSERT_EQ(::lstat(path->parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_mode & 077, 0u);
}

}  // namespace
}  // namespace tovi::framework
