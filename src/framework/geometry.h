#pragma once
// Window and monitor geometry. Positions and sizes the windowing system applies are physical pixels;
// configurations and most callers speak logical pixels, which are physical pixels divided by the
// monitor's scale factor.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tovi::framework {

struct LogicalSize {
    double width = 0;
    double height = 0;
    friend bool operator==(LogicalSize const&, LogicalSize const&) = default;
};

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(PhysicalSize const&, PhysicalSize const&) = default;
};

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(PhysicalPosition const&, PhysicalPosition const&) = default;
};

struct Monitor {
    std::optional<std::string> name;
    PhysicalPosition position;
    PhysicalSize size;
    PhysicalPosition work_area_position;
    PhysicalSize work_area_size;
    double scale_factor = 1.0;
    friend bool operator==(Monitor const&, Monitor const&) = default;

    bool contains(PhysicalPosition point) const;
};

PhysicalSize to_physical(LogicalSize size, double scale_factor);

// The monitor a window of this rectangle is on: the one holding its centre, else the one it
// overlaps most, else none.
std::optional<Monitor> monitor_of(PhysicalPosition position, PhysicalSize size, std::span<Monitor const> monitors);

// Top-left position that centres a window of `size` on the monitor.
PhysicalPosition centred_on(Monitor const& monitor, PhysicalSize size);

}  // namespace tovi::framework
