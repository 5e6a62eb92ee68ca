// What every os::Display answers, on the backend this executable was built for.

#include "os/contract/desktop_contract.h"

#include <algorithm>

namespace tovi::os::contract {
namespace {

bool inside(Rect const& inner, Rect const& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.left < inner.right && inner.top < inner.bottom;
}

Rect bounds(Monitor const& monitor)
{
    return {monitor.position.x, monitor.position.y, monitor.position.x + std::int32_t(monitor.width),
            monitor.position.y + std::int32_t(monitor.height)};
}

class DisplayContract : public Contract {
protected:
    std::shared_ptr<Display> display = make_display(scratch());
};

TEST_F(DisplayContract, OnePrimaryMonitorAndEachWorkAreaInsideItsMonitor)
{
    auto const monitors = display->monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(std::ranges::count(monitors, true, &Monitor::primary), 1);
    for (auto const& monitor : monitors) {
        SCOPED_TRACE(monitor.name.value_or("<no name>"));
        EXPECT_GT(monitor.width, 0u);
        EXPECT_GT(monitor.height, 0u);
        EXPECT_TRUE(inside(monitor.work_area, bounds(monitor)));
        EXPECT_GE(monitor.scale_factor, 1.0);
        if (monitor.primary) {
            EXPECT_EQ(monitor.position, (Point{0, 0})) << "the desktop's origin is the primary monitor's corner";
        }
    }
}

TEST_F(DisplayContract, TheCursorIsOnAMonitor)
{
    auto const position = display->cursor_position();
    ASSERT_TRUE(position);
    auto const monitors = display->monitors();
    EXPECT_TRUE(std::ranges::any_of(monitors, [&](Monitor const& monitor) {
        return inside(Rect{position->x, position->y, position->x + 1, position->y + 1}, bounds(monitor));
    }));
    auto const info = display->cursor_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->position, *position);
}

TEST_F(DisplayContract, SystemCursorsAreSharedAndDistinct)
{
    auto const arrow = display->system_cursor(idc::arrow);
    EXPECT_NE(arrow, 0u);
    EXPECT_EQ(display->system_cursor(idc::arrow), arrow);
    EXPECT_NE(display->system_cursor(idc::ibeam), arrow);
}

}  // namespace
}  // namespace tovi::os::contract
