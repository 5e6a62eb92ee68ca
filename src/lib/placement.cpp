#include "lib/placement.h"

#include <cmath>
#include <limits>

namespace tovi {
namespace {

template <class Int>
Int saturating(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (value >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

}  // namespace

std::int32_t saturating_i32(double value) { return saturating<std::int32_t>(value); }
std::uint32_t saturating_u32(double value) { return saturating<std::uint32_t>(value); }

framework::PhysicalPosition bottom_centre(framework::Monitor const& monitor, double logical_width,
                                          double logical_distance)
{
    double const s = monitor.scale_factor;
    double const logical_monitor_width = static_cast<double>(monitor.size.width) / s;
    double const logical_monitor_height = static_cast<double>(monitor.size.height) / s;
    return {
        saturating_i32(monitor.position.x + std::trunc((logical_monitor_width - logical_width) * 0.5 * s)),
        saturating_i32(monitor.position.y + std::trunc((logical_monitor_height - logical_distance) * s)),
    };
}

std::optional<framework::Monitor> monitor_under_cursor(framework::AppHandle const& app)
{
    if (auto const cursor = app.cursor_position())
        for (auto const& monitor : app.available_monitors())
            if (monitor.contains(*cursor))
                return monitor;
    return app.primary_monitor();
}

void place_at_bottom_centre(framework::Window const& window, framework::Monitor const& monitor,
                            framework::LogicalSize size, double logical_distance)
{
    // Sized at the target monitor's scale: the window may still be on another monitor, whose scale
    // would give it the wrong size once it arrives.
    (void)window.set_size(framework::to_physical(size, monitor.scale_factor));
    (void)window.set_position(bottom_centre(monitor, size.width, logical_distance));
}

void reraise_window(framework::Window const& window)
{
    (void)window.set_always_on_top(false);
    (void)window.set_always_on_top(true);
}

}  // namespace tovi
