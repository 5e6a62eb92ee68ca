#include "os/linux/services.h"

namespace tovi::os::lnx {

Services::Services(std::string id, std::string name, std::string comment, std::filesystem::path launcher)
    : m_shell("xdg-open", name),
      m_start_at_login(process_environment, launcher.empty() ? m_process.executable_path().value_or("tovi") : launcher,
                       id, name, comment),
      m_url_schemes(process_environment, launcher.empty() ? m_process.executable_path().value_or("tovi") : launcher, id,
                    name, comment)
{
}

}  // namespace tovi::os::lnx
