#include "os/sim/display.h"

namespace tovi::sim {

Display::Display(WindowSystem& windows)
    : m_windows(windows), m_monitors{os::Monitor{.name = "\\\\.\\DISPLAY1",
                                                 .position = {0, 0},
                                                 .width = 1920,
                                                 .height = 1080,
                                                 .work_area = {0, 0, 1920, 1040},
                                                 .scale_factor = 1.0,
                                                 .primary = true}}
{
}

std::optional<os::Point> Display::cursor_position()
{
    std::lock_guard lock(m_mutex);
    if (m_cursor_fails)
        return std::nullopt;
    return m_cursor;
}

std::optional<os::CursorInfo> Display::cursor_info()
{
    auto app = m_windows.foreground_app();
    auto const shape = app ? app->blueprint().cursor : os::idc::arrow;
    std::lock_guard lock(m_mutex);
    if (m_cursor_info_fails)
        return std::nullopt;
    return os::CursorInfo{
        .cursor = system_cursor(shape), .flags = m_cursor_hidden ? 0u : os::cursor_showing, .position = m_cursor};
}

os::CursorHandle Display::system_cursor(std::uint32_t id)
{
    return id == os::idc::arrow || id == os::idc::ibeam ? 0x10000 + id : 0;
}

std::vector<os::Monitor> Display::monitors()
{
    std::lock_guard lock(m_mutex);
    return m_monitors;
}

void Display::set_monitors(std::vector<os::Monitor> monitors)
{
    std::lock_guard lock(m_mutex);
    m_monitors = std::move(monitors);
}

void Display::move_cursor(os::Point position)
{
    std::lock_guard lock(m_mutex);
    m_cursor = position;
}

void Display::fail_cursor_position(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_cursor_fails = fail;
}

void Display::fail_cursor_info(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_cursor_info_fails = fail;
}

void Display::hide_cursor(bool hidden)
{
    std::lock_guard lock(m_mutex);
    m_cursor_hidden = hidden;
}

}  // namespace tovi::sim
