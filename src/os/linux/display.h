#pragma once
// Monitors and the cursor on Linux: without a display connection of its own the os layer knows
// neither; the GTK host answers monitors for the program's windows.

#include "os/display.h"
#include "os/linux/no_counterpart.h"

namespace tovi::os::lnx {

class Display final : public os::Display {
public:
    std::optional<Point> cursor_position() override;
    std::optional<CursorInfo> cursor_info() override;
    CursorHandle system_cursor(std::uint32_t id) override;
    std::vector<Monitor> monitors() override;

private:
    NoCounterpart m_note{"[OS] Monitors and the cursor are not known to the os layer on Linux"};
};

}  // namespace tovi::os::lnx
