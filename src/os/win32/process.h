#pragma once
// This process on Windows: its program file from GetModuleFileNameW; a program started in its
// place with CreateProcessW, after which this process ends with exit code 0 (Windows cannot replace
// a running process's image). Any thread may ask for the path.

#include "os/process.h"

namespace tovi::os::win32 {

class Process final : public os::Process {
public:
    std::optional<std::filesystem::path> executable_path() const override;
    std::expected<void, tovi::Error> replace_with(std::filesystem::path const& program,
                                                  std::vector<std::string> const& arguments) override;
    std::expected<void, tovi::Error> check_startable(std::filesystem::path const& program) const override;
    // RtlGetVersion, which unlike GetVersionExW answers the true version to a program without a
    // manifest naming it.
    std::string system_version() const override;
    std::optional<std::string> host_name() const override;
};

// The command line that gives the program exactly `arguments` as the C runtime and
// CommandLineToArgvW split it: an argument that is empty or holds white space or quotes is quoted,
// with its quotes and the backslashes before them escaped.
std::wstring command_line(std::vector<std::wstring> const& arguments);

}  // namespace tovi::os::win32
