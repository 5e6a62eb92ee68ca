#pragma once
// Monitors and the mouse cursor: where it is, which cursor is shown, and the system cursors to
// compare it with. Any thread.

#include "os/win32.h"

#include <optional>
#include <string>
#include <vector>

namespace tovi::os {

struct Monitor {
    std::optional<std::string> name = {};
    Point position = {};      // top-left corner, physical desktop coordinates
    std::uint32_t width = 0;  // physical pixels
    std::uint32_t height = 0;
    Rect work_area = {};
    double scale_factor = 1.0;  // physical pixels per logical pixel
    bool primary = false;
    friend bool operator==(Monitor const&, Monitor const&) = default;
};

// CURSORINFO, the parts the program reads.
struct CursorInfo {
    CursorHandle cursor = 0;
    std::uint32_t flags = 0;  // CURSOR_SHOWING
    Point position = {};
};

class Display {
public:
    virtual ~Display() = default;
    virtual std::optional<Point> cursor_position() = 0;        // GetCursorPos
    virtual std::optional<CursorInfo> cursor_info() = 0;       // GetCursorInfo
    virtual CursorHandle system_cursor(std::uint32_t id) = 0;  // LoadCursorW(nullptr, id); 0 on failure
    // Every monitor, the primary one marked; empty when they cannot be listed.
    virtual std::vector<Monitor> monitors() = 0;
};

}  // namespace tovi::os
