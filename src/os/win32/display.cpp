#include "os/win32/display.h"

#include "os/win32/wide_text.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellscalingapi.h>

namespace tovi::os::win32 {
namespace {

constexpr double logical_dpi = 96.0;

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM data)
{
    auto& monitors = *reinterpret_cast<std::vector<Monitor>*>(data);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(handle, &info))
        return TRUE;  // gone while we listed them
    Monitor monitor;
    monitor.name = to_utf8(info.szDevice);
    monitor.position = {info.rcMonitor.left, info.rcMonitor.top};
    monitor.width = static_cast<std::uint32_t>(info.rcMonitor.right - info.rcMonitor.left);
    monitor.height = static_cast<std::uint32_t>(info.rcMonitor.bottom - info.rcMonitor.top);
    monitor.work_area = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    monitor.primary = info.dwFlags & MONITORINFOF_PRIMARY;
    UINT dpi_x = 0, dpi_y = 0;
    if (SUCCEEDED(GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x > 0)
        monitor.scale_factor = dpi_x / logical_dpi;
    monitors.push_back(std::move(monitor));
    return TRUE;
}

}  // namespace

std::optional<Point> Display::cursor_position()
{
    POINT point;
    if (!GetCursorPos(&point))
        return std::nullopt;
    return Point{point.x, point.y};
}

std::optional<CursorInfo> Display::cursor_info()
{
    CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!GetCursorInfo(&info))
        return std::nullopt;
    return CursorInfo{
        reinterpret_cast<CursorHandle>(info.hCursor), info.flags, {info.ptScreenPos.x, info.ptScreenPos.y}};
}

CursorHandle Display::system_cursor(std::uint32_t id)
{
    return reinterpret_cast<CursorHandle>(LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
}

std::vector<Monitor> Display::monitors()
{
    std::vector<Monitor> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors)))
        return {};
    return monitors;
}

}  // namespace tovi::os::win32
