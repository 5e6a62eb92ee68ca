#include "os/linux/process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace os::lnx {
namespace {

TEST(LinuxProcess, TheProgramInItsPlaceGetsExactlyTheArguments)
{
    auto const out = std::filesystem::temp_directory_path() / ("tovi-replace-" + std::to_string(::getpid()));
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        (void)Process().replace_with(
            "/bin/sh", {"sh", "-c", "printf '[%s]' \"$0\" \"$@\" > \"$1\"", "named", out.string(), "a b", "", "ü*"});
        ::_exit(99);  // only when the replacement failed
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream file(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "[named][" + out.string() + "][a b][][ü*]");
    std::filesystem::remove(out);
}

TEST(LinuxProcess, AProgramThatCannotStartLeavesThisProcessRunningAndSaysWhy)
{
    auto const failed = Process().replace_with("/nonexistent/tovi", {"tovi"});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "/nonexistent/tovi: No such file or directory");
}

}  // namespace
}  // namespace os::lnx
