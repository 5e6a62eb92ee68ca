#include "os/sim/process.h"

namespace tovi::sim {

Process::Process(std::optional<std::filesystem::path> executable) : m_executable(std::move(executable)) {}

std::optional<std::filesystem::path> Process::executable_path() const
{
    std::lock_guard lock(m_mutex);
    return m_executable;
}

std::expected<void, tovi::Error> Process::replace_with(std::filesystem::path const& program,
                                                       std::vector<std::string> const& arguments)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = std::exchange(m_failure, std::nullopt))
        return std::unexpected(std::move(*failure));
    m_replacements.push_back({program, arguments});
    return {};
}

std::expected<void, tovi::Error> Process::check_startable(std::filesystem::path const&) const
{
    std::lock_guard lock(m_mutex);
    if (m_start_refusal)
        return std::unexpected(*m_start_refusal);
    return {};
}

void Process::refuse_start(std::optional<tovi::Error> why)
{
    std::lock_guard lock(m_mutex);
    m_start_refusal = std::move(why);
}

void Process::set_executable(std::optional<std::filesystem::path> executable)
{
    std::lock_guard lock(m_mutex);
    m_executable = std::move(executable);
}

void Process::fail_next_replace(tovi::Error why)
{
    std::lock_guard lock(m_mutex);
    m_failure = std::move(why);
}

std::vector<Process::Replacement> Process::replacements() const
{
    std::lock_guard lock(m_mutex);
    return m_replacements;
}

std::string Process::system_version() const { return "10.0.22631"; }

std::optional<std::string> Process::host_name() const { return "TOVI-PC"; }

}  // namespace tovi::sim
