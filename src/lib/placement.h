#pragma once
// Where the auxiliary windows go: bottom centre of the monitor the user works on, in physical
// pixels computed from the monitor's physical rectangle and its scale factor. Any thread.

#include "framework/app.h"

#include <cstdint>
#include <optional>

namespace tovi {

// A window `logical_width` wide whose top edge lies `logical_distance` above the monitor's bottom
// edge, centred horizontally.
framework::PhysicalPosition bottom_centre(framework::Monitor const& monitor, double logical_width,
                                          double logical_distance);

// The first monitor holding the cursor, else the primary monitor, else none.
std::optional<framework::Monitor> monitor_under_cursor(framework::AppHandle const& app);

// Sizes the window (logical) and puts it at the bottom centre of `monitor`.
void place_at_bottom_centre(framework::Window const& window, framework::Monitor const& monitor,
                            framework::LogicalSize size, double logical_distance);

// Lifts the window to the top of the always-on-top band, above cards raised after it.
void reraise_window(framework::Window const& window);

// Conversions toward zero that saturate at the type's bounds; NaN gives 0.
std::int32_t saturating_i32(double value);
std::uint32_t saturating_u32(double value);

}  // namespace tovi
