#pragma once
// The simulated process: a program file inside the desktop's folder, and a record of every
// program started in its place (the test process goes on, as if it were the new one). It runs on
// Windows 10.0.22631 on a computer named "TOVI-PC".

#include "os/process.h"

#include <mutex>

namespace tovi::sim {

class Process final : public os::Process {
public:
    struct Replacement {
        std::filesystem::path program;
        std::vector<std::string> arguments;
        friend bool operator==(Replacement const&, Replacement const&) = default;
    };

    explicit Process(std::optional<std::filesystem::path> executable);

    std::optional<std::filesystem::path> executable_path() const override;
    std::expected<void, tovi::Error> replace_with(std::filesystem::path const& program,
                                                  std::vector<std::string> const& arguments) override;
    std::expected<void, tovi::Error> check_startable(std::filesystem::path const& program) const override;
    std::string system_version() const override;
    std::optional<std::string> host_name() const override;

    // Test controls.
    void set_executable(std::optional<std::filesystem::path> executable);
    void fail_next_replace(tovi::Error why);
    // Every check_startable answers `why` until cleared (none).
    void refuse_start(std::optional<tovi::Error> why);
    std::vector<Replacement> replacements() const;

private:
    mutable std::mutex m_mutex;
    std::optional<std::filesystem::path> m_executable;
    std::optional<tovi::Error> m_failure;
    std::optional<tovi::Error> m_start_refusal;
    std::vector<Replacement> m_replacements;
};

}  // namespace tovi::sim
