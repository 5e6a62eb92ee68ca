#include "os/sim/desktop.h"
#include "platform/windows/foreground.h"

#include <gtest/gtest.h>

namespace tovi::platform {
namespace {

TEST(Foreground, NamesTheForegroundProcessClassAndTitle)
{
    sim::Desktop desk;
    EXPECT_EQ(get_foreground_process_name(desk.windows()), "") << "nothing in the foreground";
    EXPECT_EQ(get_foreground_window_class(desk.windows()), "");
    EXPECT_EQ(get_foreground_window_title(desk.windows()), "");

    auto blueprint = sim::edit_box();
    blueprint.image_path = R"(C:\Program Files\Microsoft Office\WINWORD.EXE)";
    blueprint.window_class = "OpusApp";
    blueprint.title = "Report - Word";
    desk.launch_focused(blueprint);
    EXPECT_EQ(get_foreground_process_name(desk.windows()), "WINWORD.EXE") << "spelled as on disk";
    EXPECT_EQ(get_foreground_window_class(desk.windows()), "OpusApp");
    EXPECT_EQ(get_foreground_window_title(desk.windows()), "Report - Word");

    blueprint.image_unreadable = true;
    desk.launch_focused(blueprint);
    EXPECT_EQ(get_foreground_process_name(desk.windows()), "");
}

}  // namespace
}  // namespace tovi::platform
