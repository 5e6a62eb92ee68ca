#include "lib/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tovi {

TEST(BottomCentre, PlacesOnTheMonitorAtItsScale)
{
    struct Case {
        std::string_view name;
        MonitorGeometry monitor;
        double width, distance;
        PhysicalPoint expected;
    };
    Case const cases[] = {
        {"toast, 1080p at 1.0", {0, 0, 1920, 1080, 1.0}, 280, 120, {820, 960}},
        {"toast, 4K at 1.5", {0, 0, 3840, 2160, 1.5}, 280, 120, {1710, 1980}},
        {"result, second monitor at 1.25", {1920, -200, 2560, 1440, 1.25}, 520, 484, {1920 + 955, -200 + 835}},
        {"fractional result truncates toward zero", {0, 0, 1366, 768, 1.25}, 280, 120, {508, 618}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bottom_centre(c.monitor, c.width, c.distance), c.expected);
    }
}

TEST(MonitorContaining, FindsTheFirstMonitorHoldingThePoint)
{
    std::vector<MonitorGeometry> const monitors{{0, 0, 1920, 1080, 1.0}, {1920, 0, 2560, 1440, 1.5}};
    EXPECT_EQ(monitor_containing(monitors, {1919, 1079})->x, 0);
    EXPECT_EQ(monitor_containing(monitors, {1920, 0})->x, 1920);
    EXPECT_FALSE(monitor_containing(monitors, {-1, 10}));
    EXPECT_FALSE(monitor_containing(monitors, {100, 1080}));
}

TEST(Saturating, ConvertsTowardZeroWithinTheBounds)
{
    EXPECT_EQ(saturating_i32(-2.9), -2);
    EXPECT_EQ(saturating_i32(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating_i32(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(saturating_i32(std::nan("")), 0);
    EXPECT_EQ(saturating_u32(-5.0), 0u);
    EXPECT_EQ(saturating_u32(1e20), std::numeric_limits<std::uint32_t>::max());
}

}  // namespace tovi
