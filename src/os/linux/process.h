#pragma once
// This process on Linux: its program file is /proc/self/exe, and a program takes its place by exec.
// Whether one can is asked of stat, access and the file's first bytes.

#include "os/process.h"

namespace tovi::os::lnx {

class Process final : public os::Process {
public:
    std::optional<std::filesystem::path> executable_path() const override;
    std::expected<void, tovi::Error> replace_with(std::filesystem::path const& program,
                                                  std::vector<std::string> const& arguments) override;
    std::expected<void, tovi::Error> check_startable(std::filesystem::path const& program) const override;
    std::string system_version() const override;
    std::optional<std::string> host_name() const override;
};

}  // namespace tovi::os::lnx
