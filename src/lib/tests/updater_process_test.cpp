// A real program updates itself and restarts: the process that runs after the restart must be the
// installed file, not the old program the running process was started from.

#include "api/testing/fake_service.h"
#include "framework/tests/update_signing.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace tovi {
namespace {

namespace fs = std::filesystem;
using api::test::Reply;

// Waits up to `limit` for the child to end; kills it after that. Its exit status, or -1.
int wait_for(pid_t child, std::chrono::seconds limit)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UpdaterProcess, RestartRunsTheInstalledProgram)
{
    api::test::clear_proxy_environment();
    char pattern[] = "/tmp/tovi-update-restart-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    fs::path const folder = pattern;
    auto const program = folder / "tovi-app";
    auto const report = folder / "report.txt";
    fs::copy_file(UPDATE_RESTART_PROBE, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);

    // The new version: the probe itself, marked so that it only says it ran, and from which file.
    std::ifstream probe(UPDATE_RESTART_PROBE, std::ios::binary);
    auto const new_program =
        std::string(std::istreambuf_iterator<char>(probe), {}) + "\ntovi update probe: new version\n";
    auto const key = framework::test::TestSigningKey::generate();
    api::test::FakeService service;
    service.script("/latest.json", {Reply::json(200, nlohmann::json{{"version", "0.2.0"},
                                                                    {"platforms",
                                                                     {{"linux-x86_64",
                                                                       {{"url", service.base_url() + "/package.bin"},
                                                                        {"signature", key.signature(new_program)}}}}}}
                                                         .dump())});
    service.script("/package.bin", {{.status = 200, .body = new_program, .content_type = "application/octet-stream"}});

    std::vector<std::string> args{program.string(), service.base_url() + "/latest.json", key.pubkey(), report.string()};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Generous: under the sanitizers the probe is a large program, started twice, on a loaded machine.
    EXPECT_EQ(wait_for(child, std::chrono::seconds(120)), 0);

    std::ifstream in(report);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              fmt::format("old program started\ninstalled\nnew program started: {}\n", program.string()));
    service.stop();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace tovi
