#include "framework/geometry.h"

#include <algorithm>
#include <cmath>

namespace tovi::framework {

bool Monitor::contains(PhysicalPosition point) const
{
    auto const right = static_cast<std::int64_t>(position.x) + size.width;
    auto const bottom = static_cast<std::int64_t>(position.y) + size.height;
    return point.x >= position.x && point.x < right && point.y >= position.y && point.y < bottom;
}

PhysicalSize to_physical(LogicalSize size, double scale_factor)
{
    auto const convert = [&](double logical) {
        auto const physical = std::round(logical * scale_factor);
        return static_cast<std::uint32_t>(std::clamp(physical, 0.0, 4294967295.0));
    };
    return {convert(size.width), convert(size.height)};
}

std::optional<Monitor> monitor_of(PhysicalPosition position, PhysicalSize size, std::span<Monitor const> monitors)
{
    PhysicalPosition const centre{static_cast<std::int32_t>(position.x + static_cast<std::int64_t>(size.width) / 2),
                                  static_cast<std::int32_t>(position.y + static_cast<std::int64_t>(size.height) / 2)};
    for (auto const& monitor : monitors)
        if (monitor.contains(centre))
            return monitor;

    auto overlap = [&](Monitor const& monitor) {
        auto const left = std::max<std::int64_t>(position.x, monitor.position.x);
        auto const top = std::max<std::int64_t>(position.y, monitor.position.y);
        auto const right = std::min<std::int64_t>(position.x + std::int64_t{size.width},
                                                  monitor.position.x + std::int64_t{monitor.size.width});
        auto const bottom = std::min<std::int64_t>(position.y + std::int64_t{size.height},
                                                   monitor.position.y + std::int64_t{monitor.size.height});
        return std::max<std::int64_t>(0, right - left) * std::max<std::int64_t>(0, bottom - top);
    };
    std::optional<Monitor> best;
    std::int64_t best_overlap = 0;
    for (auto const& monitor : monitors) {
        if (auto const area = overlap(monitor); area > best_overlap) {
            best = monitor;
            best_overlap = area;
        }
    }
    return best;
}

PhysicalPosition centred_on(Monitor const& monitor, PhysicalSize size)
{
    auto const x = monitor.position.x + (static_cast<std::int64_t>(monitor.size.width) - size.width) / 2;
    auto const y = monitor.position.y + (static_cast<std::int64_t>(monitor.size.height) - size.height) / 2;
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

}  // namespace tovi::framework
