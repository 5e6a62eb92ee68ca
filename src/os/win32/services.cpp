#include "os/win32/services.h"

namespace tovi::os::win32 {
namespace {

std::filesystem::path started_program(std::filesystem::path const& launcher, Process const& process)
{
    return launcher.empty() ? process.executable_path().value_or("tovi.exe") : launcher;
}

}  // namespace

Services::Services(std::string name, std::filesystem::path launcher)
    : m_start_at_login(started_program(launcher, m_process), std::move(name)),
      m_url_schemes(started_program(launcher, m_process))
{
}

}  // namespace tovi::os::win32
