#pragma once
// Simulated monitors and mouse cursor. The cursor shows the shape of the application in the
// foreground (an I-beam over text), as when the mouse rests over it.

#include "os/display.h"
#include "os/sim/window_system.h"

#include <mutex>
#include <optional>
#include <vector>

namespace tovi::sim {

class Display final : public os::Display {
public:
    explicit Display(WindowSystem& windows);

    std::optional<os::Point> cursor_position() override;
    std::optional<os::CursorInfo> cursor_info() override;
    os::CursorHandle system_cursor(std::uint32_t id) override;
    std::vector<os::Monitor> monitors() override;

    // Test controls. One 1920 x 1080 primary monitor at scale 1 and the cursor in its middle at first.
    void set_monitors(std::vector<os::Monitor> monitors);
    void move_cursor(os::Point position);
    void fail_cursor_position(bool fail);
    void fail_cursor_info(bool fail);
    void hide_cursor(bool hidden);

private:
    WindowSystem& m_windows;
    std::mutex m_mutex;
    std::vector<os::Monitor> m_monitors;
    os::Point m_cursor{960, 540};
    bool m_cursor_fails = false;
    bool m_cursor_info_fails = false;
    bool m_cursor_hidden = false;
};

}  // namespace tovi::sim
