#include "os/linux/process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace tovi::os::lnx {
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

TEST(LinuxProcess, SaysWhetherAProgramFileCanStartBeforeTryingIt)
{
    namespace fs = std::filesystem;
    auto const folder = fs::temp_directory_path() / ("tovi-startable-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto const file = [&](std::string_view name, std::string_view content, fs::perms mode) {
        auto const path = folder / name;
        std::ofstream(path, std::ios::binary) << content;
        fs::permissions(path, mode, fs::perm_options::replace);
        return path;
    };
    struct Case {
        std::string_view name;
        fs::path program;
        std::string error;  // after "<path>: "; empty: it can start
    };
    Case const cases[] = {
        {"this program", *Process().executable_path(), ""},
        {"a script", file("script", "#!/bin/sh\n", fs::perms::owner_all), ""},
        {"a program of another system", file("windows", "MZ\x90\0", fs::perms::owner_all), "Exec format error"},
        {"an empty file", file("empty", "", fs::perms::owner_all), "Exec format error"},
        {"without the x bit", file("plain", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write),
         "Permission denied"},
        {"a folder", folder, "Permission denied"},
        {"missing", folder / "missing", "No such file or directory"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const startable = Process().check_startable(c.program);
        EXPECT_EQ(startable ? "" : startable.error().text(),
                  c.error.empty() ? "" : c.program.string() + ": " + c.error);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tovi::os::lnx
