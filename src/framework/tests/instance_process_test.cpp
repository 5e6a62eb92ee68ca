// Single instance across real processes: the second launch hands over and ends with 0 before setup,
// and launches started at the same moment end with exactly one first instance.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int output = -1;
    std::string seen;

    Child() = default;
    Child(Child&& other) noexcept
        : pid(std::exchange(other.pid, -1)), output(std::exchange(other.output, -1)), seen(std::move(other.seen))
    {
    }
    Child& operator=(Child&&) = delete;

    static Child spawn(std::vector<std::string> args)
    {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        Child child;
        if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            child.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[1]);
        child.output = pipe_fds[0];
        return child;
    }

    // Reads until `text` appears or the output ends; gives up after `limit` without news.
    bool read_until(std::string const& text, int limit_ms = 5000)
    {
        while (seen.find(text) == std::string::npos) {
            pollfd fd{output, POLLIN, 0};
            if (::poll(&fd, 1, limit_ms) <= 0)
                return false;
            char buffer[512];
            auto const n = ::read(output, buffer, sizeof(buffer));
            if (n <= 0)
                return false;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // The exit status once the output has ended (the child closed it by exiting).
    int wait_exit()
    {
        read_until("\x01");  // to the end of the output
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            ::close(output);
    }
};

TEST(SingleInstanceProcesses, SecondLaunchHandsOverItsArgumentsAndExitsZeroBeforeSetup)
{
    auto const folder = std::filesystem::temp_directory_path() / fmt::format("tovi-instance-processes-{}", ::getpid());
    std::filesystem::create_directories(folder);
    auto const socket = (folder / "instance").string();

    Child first = Child::spawn({INSTANCE_PROBE, socket});
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(first.read_until("setup\n")) << first.seen;

    Child second = Child::spawn({INSTANCE_PROBE, socket, "qorn-tovi://auth?ticket=abc", "quit-first"});
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(second.wait_exit(), 0);
    EXPECT_EQ(second.seen, "exit 0\n") << "the second launch ran its setup or did more";

    ASSERT_TRUE(first.read_until("exit 0\n")) << first.seen;
    EXPECT_NE(first.seen.find(fmt::format(R"(received ["{}","qorn-tovi://auth?ticket=abc","quit-first"] {})",
                                          INSTANCE_PROBE, std::filesystem::current_path().string())),
              std::string::npos)
        << first.seen;
    EXPECT_EQ(first.wait_exit(), 0);
    std::filesystem::remove_all(folder);
}

TEST(SingleInstanceProcesses, LaunchesAtTheSameMomentEndWithExactlyOneFirstInstance)
{
    auto const folder = std::filesystem::temp_directory_path() / fmt::format("tovi-instance-race-{}", ::getpid());
    std::filesystem::create_directories(folder);
    auto const socket = (folder / "instance").string();

    constexpr int launches = 6;
    std::vector<Child> children;
    for (int i = 0; i < launches; ++i)
        children.push_back(Child::spawn({INSTANCE_PROBE, socket, fmt::format("launch-{}", i)}));
    // The first instance keeps running; every other launch hands over and ends with 0.
    std::vector<Child*> first;
    for (auto& child : children) {
        ASSERT_GT(child.pid, 0);
        // Generous: on a loaded machine (a sanitizer build) the first instance's set-up can take seconds.
        child.read_until("\n", 30000);
        if (child.seen.starts_with("setup"))
            first.push_back(&child);
    }
    std::string all;
    for (auto& child : children)
        all += "[" + child.seen + "]";
    ASSERT_EQ(first.size(), 1u) << "first instances: " << first.size() << all;
    for (auto& child : children)
        if (&child != first[0]) {
            EXPECT_EQ(child.wait_exit(), 0) << child.seen;
            EXPECT_EQ(child.seen, "exit 0\n");
        }

    Child last = Child::spawn({INSTANCE_PROBE, socket, "quit-first"});
    EXPECT_EQ(last.wait_exit(), 0);
    EXPECT_EQ(first[0]->wait_exit(), 0);
    auto const& seen = first[0]->seen;
    std::size_t received = 0;
    for (auto at = seen.find("received "); at != std::string::npos; at = seen.find("received ", at + 1))
        ++received;
    EXPECT_EQ(received, launches) << seen;  // five launches and the last one
    std::filesystem::remove_all(folder);
}

}  // namespace
