#include "os/sim/interface_language.h"

namespace tovi::sim {

std::string InterfaceLanguage::language_tag()
{
    std::lock_guard lock(m_mutex);
    return m_tag;
}

void InterfaceLanguage::set(std::string tag)
{
    std::lock_guard lock(m_mutex);
    m_tag = std::move(tag);
}

}  // namespace tovi::sim
