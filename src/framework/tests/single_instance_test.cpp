#include "framework/plugins/single_instance.h"
#include "framework/tests/test_app.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tovi::framework {
namespace {

using testing::TestApp;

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

TEST_F(SingleInstanceTest, SecondLaunchHandsArgumentsAndCwdToTheFirstAndEndsBeforeSetup)
{
    std::vector<Launch> first_received, second_received;
    bool first_setup = false, second_setup = false;
    auto first = launch({"tovi"}, &first_received, &first_setup);
    first.start();
    ASSERT_TRUE(first_setup);
    struct stat info{};
    ASSERT_EQ(::stat(socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto second = launch({"tovi", "qorn-tovi://auth?ticket=1", "--flag"}, &second_received, &second_setup);
    EXPECT_EQ(second.app->start(), 0);
    EXPECT_FALSE(second_setup);
    EXPECT_FALSE(second.host->has_window("main"));   // it never made a window

    ASSERT_TRUE(first.host->wait_and_run());
    ASSERT_EQ(first_received.size(), 1u);
    EXPECT_EQ(first_received[0].args, (std::vector<std::string>{"tovi", "qorn-tovi://auth?ticket=1", "--flag"}));
    EXPECT_EQ(first_received[0].cwd, std::filesystem::current_path().string());
    EXPECT_TRUE(second_received.empty());

    first.app->finish();
    EXPECT_FALSE(std::filesystem::exists(socket));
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
    struct stat info{};
    ASSERT_EQ(::lstat(path->parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_mode & 077, 0u);
}

}  // namespace
}  // namespace tovi::framework
