#pragma once
// Monitors, their work areas and scale, and the mouse cursor, on the Win32 API. Any thread.
// Positions and sizes are physical pixels only in a process that is per-monitor DPI aware (its
// manifest says so); Windows scales them for a process that is not.

#include "os/display.h"

namespace tovi::os::win32 {

class Display final : public os::Display {
public:
    std::optional<Point> cursor_position() override;
    std::optional<CursorInfo> cursor_info() override;
    CursorHandle system_cursor(std::uint32_t id) override;
    std::vector<Monitor> monitors() override;
};

}  // namespace tovi::os::win32
