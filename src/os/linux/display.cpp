#include "os/linux/display.h"

namespace tovi::os::lnx {

std::optional<Point> Display::cursor_position()
{
    m_note.note();
    return std::nullopt;
}

std::optional<CursorInfo> Display::cursor_info()
{
    m_note.note();
    return std::nullopt;
}

CursorHandle Display::system_cursor(std::uint32_t) { return 0; }

std::vector<Monitor> Display::monitors()
{
    m_note.note();
    return {};
}

}  // namespace tovi::os::lnx
