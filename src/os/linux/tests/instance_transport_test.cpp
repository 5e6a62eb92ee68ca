// The Linux single-instance transport: a private, exclusive place, messages read whole or refused,
// and a claim that survives into the program that takes this process's place.

#include "os/linux/instance_transport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>

namespace tovi::os::lnx {
namespace {

using namespace std::chrono_literals;

struct LinuxInstanceTransport : ::testing::Test {
    void SetUp() override
    {
        folder =
            std::filesystem::temp_directory_path() / ("tovi-transport-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        place = folder / "instance";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::unique_ptr<os::InstanceClaim> claim()
    {
        auto attempt = transport.claim(place);
        auto* claimed = std::get_if<std::unique_ptr<os::InstanceClaim>>(&attempt);
        return claimed ? std::move(*claimed) : nullptr;
    }

    InstanceTransport transport;
    std::filesystem::path folder, place;
};

TEST_F(LinuxInstanceTransport, OneClaimAtATimeOnASocketOnlyTheUserCanUse)
{
    auto first = claim();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->listening());
    struct stat info {};
    ASSERT_EQ(::stat(place.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(std::holds_alternative<ClaimHeldElsewhere>(transport.claim(place)));

    first.reset();
    EXPECT_FALSE(std::filesystem::exists(place));
    EXPECT_TRUE(claim()) << "the claim was not given up with its owner";

    auto const too_long = folder / std::string(120, 'x');
    auto const attempt = transport.claim(too_long);
    ASSERT_TRUE(std::holds_alternative<tovi::Error>(attempt));
    EXPECT_EQ(std::get<tovi::Error>(attempt).text(), "the socket path is too long");
}

TEST_F(LinuxInstanceTransport, TheDefaultPlaceIsInAFolderOnlyTheUserCanEnter)
{
    auto const path = transport.default_place("com.tovi.test");
    ASSERT_TRUE(path);
    struct stat info {};
    ASSERT_EQ(::lstat(path->parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(LinuxInstanceTransport, ASocketLeftByADeadInstanceDoesNotStopTheNextClaim)
{
    {
        auto crashed = claim();
        ASSERT_TRUE(crashed);
        // Simulate a crash: the socket file stays, nobody listens on it any more.
        std::filesystem::create_hard_link(place, folder / "kept");
    }
    std::filesystem::rename(folder / "kept", place);
    EXPECT_FALSE(transport.connect(place));
    auto next = claim();
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->listening());
    EXPECT_TRUE(transport.connect(place));
}

TEST_F(LinuxInstanceTransport, ALaunchIsReadWholeAndHearsItsAnswer)
{
    auto first = claim();
    ASSERT_TRUE(first);
    auto served = std::async(std::launch::async, [&] {
        auto launch = first->next_launch(16, 1s);
        if (!launch)
            return std::string("none");
        launch->answer("ok: " + launch->message());
        return std::string("answered");
    });
    auto link = transport.connect(place);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->exchange("exactly 16 bytes", 5s).value_or("no answer"), "ok: exactly 16 bytes");
    EXPECT_EQ(served.get(), "answered");

    // Dropped unanswered: the launch learns at once that nothing was taken.
    served = std::async(std::launch::async, [&] {
        (void)first->next_launch(16, 1s);
        return std::string();
    });
    link = transport.connect(place);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->exchange("hello", 5s).error(), InstanceLink::Failure::NoAnswer);
    served.get();
}

TEST_F(LinuxInstanceTransport, TooMuchOrTooLittleIsNotAComplete)
{
    using Received = ForwardedLaunch::Received;
    auto first = claim();
    ASSERT_TRUE(first);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, place.c_str(), sizeof(address.sun_path) - 1);

    struct Case {
        std::string sent;
        bool ended;  // whether the sender ends its message
        Received received;
    };
    Case const cases[] = {
        {std::string(17, 'x'), true, Received::TooLarge},
        {"half a mess", false, Received::Incomplete},  // then silent, the line still open
        {"", true, Received::Complete},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.sent);
        int const peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::send(peer, c.sent.data(), c.sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.sent.size()));
        if (c.ended)
            ::shutdown(peer, SHUT_WR);
        auto launch = first->next_launch(16, 100ms);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->received(), c.received);
        ::close(peer);
    }

    first->stop_serving();
    EXPECT_FALSE(first->next_launch(16, 100ms)) << "serving goes on after it was stopped";
}

TEST_F(LinuxInstanceTransport, APassedClaimIsTakenOnlyIfItIsWhatItSays)
{
    EXPECT_FALSE(transport.inherited_claim());
    ::setenv("TOVI_INSTANCE_CLAIM", "0 1 /tmp/not-a-claim", 1);  // standard input and output
    EXPECT_FALSE(transport.inherited_claim());
    EXPECT_EQ(std::getenv("TOVI_INSTANCE_CLAIM"), nullptr) << "the variable stays for the programs this one starts";

    auto first = claim();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->pass_on());
    // The process that takes the claim, with the descriptors and the environment it leaves behind.
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto const taken = transport.inherited_claim();
        ::_exit(taken && taken->listening() && taken->place() == place ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program could not take the claim over";
    ::unsetenv("TOVI_INSTANCE_CLAIM");
}

}  // namespace
}  // namespace tovi::os::lnx
