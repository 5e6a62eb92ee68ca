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

PhysicalPoint bottom_centre(MonitorGeometry const& monitor, double logical_width, double logical_distance)
{
    double const s = monitor.scale;
    double const logical_monitor_width = static_cast<double>(monitor.width) / s;
    double const logical_monitor_height = static_cast<double>(monitor.height) / s;
    return {
        saturating_i32(static_cast<double>(monitor.x) + std::trunc((logical_monitor_width - logical_width) * 0.5 * s)),
        saturating_i32(static_cast<double>(monitor.y) + std::trunc((logical_monitor_height - logical_distance) * s)),
    };
}

std::optional<MonitorGeometry> monitor_containing(std::span<MonitorGeometry const> monitors, PhysicalPoint point)
{
    for (auto const& monitor : monitors) {
        auto const inside = [](std::int64_t value, std::int64_t start, std::int64_t length) {
            return start <= value && value < start + length;
        };
        if (inside(point.x, monitor.x, monitor.width) && inside(point.y, monitor.y, monitor.height))
            return monitor;
    }
    return std::nullopt;
}

}  // namespace tovi
