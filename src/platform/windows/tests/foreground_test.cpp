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

    auto spec = sim::edit_box();
    spec.image_path = R"(C:\Program Files\Microsoft Office\WINWORD.EXE)";
    spec.window_class = "OpusApp";
    spec.title = "Report - Word";
    desk.launch_focused(spec);
    EXPECT_EQ(get_foreground_process_name(desk.windows()), "WINWORD.EXE") << "spelled as on disk";
    EXPECT_EQ(get_foreground_window_class(desk.windows()), "OpusApp");
    EXPECT_EQ(get_foreground_window_title(desk.windows()), "Report - Word");

    spec.image_unreadable = true;
    desk.launch_focused(spec);
    EXPECT_EQ(get_foreground_process_name(desk.windows()), "");
}

}  // namespace
}  // namespace tovi::platform
