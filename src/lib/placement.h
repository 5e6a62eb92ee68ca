#pragma once
// Where the auxiliary windows go: bottom centre of the monitor the user works on, in physical
// pixels computed from the monitor's physical rectangle and its scale factor.

#include <cstdint>
#include <optional>
#include <span>

namespace tovi {

struct MonitorGeometry {
    std::int32_t x = 0, y = 0;          // top-left corner, physical desktop coordinates
    std::uint32_t width = 0, height = 0;   // physical pixels
    double scale = 1.0;                 // physical pixels per logical pixel
};

struct PhysicalPoint {
    std::int32_t x = 0, y = 0;
    friend bool operator==(PhysicalPoint const&, PhysicalPoint const&) = default;
};

// A window `logical_width` wide whose top edge lies `logical_distance` above the monitor's bottom
// edge, centred horizontally.
PhysicalPoint bottom_centre(MonitorGeometry const& monitor, double logical_width, double logical_distance);

// The first monitor containing the point, if any.
std::optional<MonitorGeometry> monitor_containing(std::span<MonitorGeometry const> monitors, PhysicalPoint point);

// Conversions toward zero that saturate at the type's bounds; NaN gives 0.
std::int32_t saturating_i32(double value);
std::uint32_t saturating_u32(double value);

}  // namespace tovi
