#include "os/linux/injected_keys.h"

#include <algorithm>

namespace tovi::os::lnx {

void InjectedKeys::note(std::uint8_t keycode, bool down, std::uintptr_t extra_info)
{
    std::lock_guard lock(m_mutex);
    if (m_notes.size() == max_notes)
        m_notes.pop_front();
    m_notes.push_back({keycode, down, extra_info});
}

std::optional<std::uintptr_t> InjectedKeys::take(std::uint8_t keycode, bool down)
{
    std::lock_guard lock(m_mutex);
    auto const found =
        std::ranges::find_if(m_notes, [&](Note const& n) { return n.keycode == keycode && n.down == down; });
    if (found == m_notes.end())
        return std::nullopt;
    auto const extra_info = found->extra_info;
    m_notes.erase(found);
    return extra_info;
}

}  // namespace tovi::os::lnx
