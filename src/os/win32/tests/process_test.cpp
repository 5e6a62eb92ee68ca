// The program that takes this process's place gets exactly the arguments given, as the C runtime
// splits its command line. Three processes: this test starts the test executable to stand in for
// the program (it calls replace_with), which starts the test executable again to write down the
// arguments it got.

#include "os/win32/process.h"
#include "os/win32/wide_text.h"

#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

namespace tovi::os::win32 {
namespace {

using namespace std::chrono_literals;

constexpr char const* output_variable = "TOVI_TEST_ARGUMENTS_FILE";

std::vector<std::wstring> split(std::wstring const& line)
{
    int count = 0;
    auto** arguments = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> out(arguments, arguments + count);
    LocalFree(arguments);
    return out;
}

std::vector<std::wstring> const tricky = {L"named",          L"a b",        L"",           L"ü*",
                                          LR"(back\slash\)", LR"(quote"d)", LR"(\\"both)", L"tab\there"};

TEST(Win32Process, ACommandLineSplitsBackIntoTheArguments) { EXPECT_EQ(split(command_line(tricky)), tricky); }

// Runs only as the third process: writes its arguments after the filter, one per line.
TEST(Win32Process, ChildWritesItsArguments)
{
    auto const* out = std::getenv(output_variable);
    if (!out || !std::string_view(out).ends_with("#write"))
        GTEST_SKIP() << "only in the process that takes the place of another";
    auto const arguments = split(GetCommandLineW());
    std::string text;
    for (std::size_t i = 2; i < arguments.size(); ++i)  // after the program and the filter
        text += to_utf8(arguments[i]) + "\n";
    std::string path(out, std::string_view(out).size() - 6);
    std::ofstream(path + ".partial", std::ios::binary) << text;
    std::filesystem::rename(path + ".partial", path);
}

// Runs only as the second process: puts the third in its place.
TEST(Win32Process, ChildReplacesItself)
{
    auto const* out = std::getenv(output_variable);
    if (!out || !std::string_view(out).ends_with("#replace"))
        GTEST_SKIP() << "only in the process started to be replaced";
    auto const self = Process().executable_path();
    ASSERT_TRUE(self);
    _putenv_s(output_variable, (std::string(out, std::string_view(out).size() - 8) + "#write").c_str());
    std::vector<std::string> arguments{"os_win32_tests", "--gtest_filter=Win32Process.ChildWritesItsArguments"};
    for (std::size_t i = 1; i < tricky.size(); ++i)
        arguments.push_back(to_utf8(tricky[i]));
    auto const failed = Process().replace_with(*self, arguments);
    FAIL() << failed.error().text();
}

TEST(Win32Process, TheProgramInItsPlaceGetsExactlyTheArguments)
{
    auto const out =
        std::filesystem::temp_directory_path() / ("tovi-arguments-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove(out);
    auto const self = Process().executable_path();
    ASSERT_TRUE(self);
    _putenv_s(output_variable, (out.string() + "#replace").c_str());
    auto line = command_line({self->wstring(), L"--gtest_filter=Win32Process.ChildReplacesItself"});
    STARTUPINFOW startup{.cb = sizeof(STARTUPINFOW)};
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(
        CreateProcessW(self->c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    _putenv_s(output_variable, "");
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 30'000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(code, 0u) << "the replaced process did not end with 0";

    // The third process runs on its own; its file appears whole when it is done.
    auto const deadline = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    std::ifstream in(out, std::ios::binary);
    std::string expected;
    for (std::size_t i = 1; i < tricky.size(); ++i)
        expected += to_utf8(tricky[i]) + "\n";
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
    in.close();
    std::filesystem::remove(out);
}

TEST(Win32Process, TellsTheSystemsVersionAndTheComputersName)
{
    Process const process;
    // RtlGetVersion's "major.minor.build", with no manifest to make it lie.
    auto const version = process.system_version();
    int major = 0, minor = 0, build = 0;
    char end = 0;
    EXPECT_EQ(std::sscanf(version.c_str(), "%d.%d.%d%c", &major, &minor, &build, &end), 3) << version;
    EXPECT_GE(major, 5) << version;

    wchar_t expected[MAX_COMPUTERNAME_LENGTH + 256];
    DWORD size = std::size(expected);
    ASSERT_TRUE(GetComputerNameExW(ComputerNameDnsHostname, expected, &size));
    EXPECT_EQ(process.host_name(), to_utf8(std::wstring_view(expected, size)));
}

TEST(Win32Process, OnlyAFileIsStartable)
{
    Process const process;
    auto const own = process.executable_path();
    ASSERT_TRUE(own);
    EXPECT_TRUE(process.check_startable(*own));
    for (auto const& path : {own->parent_path(), own->parent_path() / "missing.exe"}) {
        auto const checked = process.check_startable(path);
        ASSERT_FALSE(checked) << path.string();
        EXPECT_NE(checked.error().text().find(to_utf8(path.wstring())), std::string::npos) << checked.error().text();
    }
}

}  // namespace
}  // namespace tovi::os::win32
