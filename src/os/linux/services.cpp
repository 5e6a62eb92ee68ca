#include "os/linux/services.h"

namespace os::lnx {

Services::Services(std::string id, std::string name)
    : m_start_at_login(process_environment, m_folders.executable_path().value_or("tovi"), id, name),
      m_url_schemes(process_environment, m_folders.executable_path().value_or("tovi"), id, name)
{
}

}  // namespace os::lnx
