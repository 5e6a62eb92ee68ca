#include "os/sim/desktop.h"

#include <gtest/gtest.h>

#include <future>

namespace tovi::sim {
namespace {

using namespace std::chrono_literals;

TEST(SimClipboard, EveryWriteIsNumberedTimedAndAttributed)
{
    Desktop desk;
    auto& clipboard = desk.clipboard();
    auto const first = clipboard.sequence_number();
    clipboard.set({.text = "mine"});
    desk.clock().advance(10ms);
    ASSERT_TRUE(clipboard.write_text("pasted"));
    os::ClipboardImage const image{.width = 1, .height = 1, .rgba = {1, 2, 3, 4}};
    ASSERT_TRUE(clipboard.write_image(image));

    EXPECT_EQ(clipboard.sequence_number(), first + 3);
    auto const history = clipboard.history();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].writer, user_writer);
    EXPECT_EQ(history[1].writer, core_writer);
    EXPECT_EQ(history[1].content.text, "pasted");
    EXPECT_EQ(history[1].time - history[0].time, 10ms);
    EXPECT_EQ(clipboard.read_image(), image);
    EXPECT_FALSE(clipboard.read_text()) << "a write replaces every format";
}

TEST(SimClipboard, ReadsOnlyTheFormatsItHolds)
{
    struct Case {
        std::string_view name;
        ClipboardContent content;
        bool text;
        bool image;
    };
    Case const cases[] = {
        {"empty", {}, false, false},
        {"files only", {.other = {{.id = 15, .name = "CF_HDROP"}}}, false, false},
        {"text", {.text = "a"}, true, false},
        {"image", {.image = os::ClipboardImage{.width = 1, .height = 1, .rgba = {0, 0, 0, 255}}}, false, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        desk.clipboard().set(c.content);
        EXPECT_EQ(desk.clipboard().read_text().has_value(), c.text);
        EXPECT_EQ(desk.clipboard().read_image().has_value(), c.image);
    }
}

TEST(SimClipboard, CallsFailShortenOrHangOnDemand)
{
    Desktop desk;
    auto& clipboard = desk.clipboard();
    clipboard.set({.text = "line\r\n"});

    clipboard.fail_next(Clipboard::Op::WriteText, tovi::Error("OpenClipboard failed"));
    auto const failed = clipboard.write_text("x");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "OpenClipboard failed");
    EXPECT_EQ(clipboard.text(), "line\r\n");

    clipboard.shorten_text_reads(2);
    EXPECT_EQ(clipboard.read_text(), "line");
    clipboard.shorten_text_reads(0);

    clipboard.hang_next(Clipboard::Op::ReadText);
    auto read = std::async(std::launch::async, [&] { return clipboard.read_text(); });
    ASSERT_TRUE(clipboard.await_hanging(1));
    EXPECT_EQ(read.wait_for(0s), std::future_status::timeout);
    clipboard.release_hangs();
    ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(read.get(), "line\r\n");

    clipboard.delay_next(Clipboard::Op::ReadText, 30ms);
    auto slow = std::async(std::launch::async, [&] { return clipboard.read_text(); });
    ASSERT_TRUE(desk.clock().await_waiters(1));
    desk.clock().advance(30ms);
    ASSERT_EQ(slow.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(slow.get());
}

}  // namespace
}  // namespace tovi::sim

namespace tovi::sim {
namespace {

// Delayed rendering: the first application that reads the program's text is seen, later ones not.
TEST(SimClipboard, TheProgramsTextIsRenderedForTheFirstReaderOnly)
{
    struct Case {
        std::string_view name;
        bool viewer;
        bool written_by_program;
        os::TextRequests after_write, after_paste;
    };
    Case const cases[] = {
        {"a paste renders the text", false, true, {0, true}, {1, false}},
        {"a viewer rendered it first", true, true, {1, false}, {1, false}},
        {"another application's text", false, false, {0, false}, {0, false}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        auto& clipboard = desk.clipboard();
        if (c.viewer)
            clipboard.add_viewer();
        if (c.written_by_program)
            ASSERT_TRUE(clipboard.write_text("dictated"));
        else
            clipboard.set({.text = "copied"});
        ASSERT_TRUE(clipboard.read_text()) << "the program's own read";
        EXPECT_EQ(clipboard.text_requests(), c.after_write);
        EXPECT_TRUE(clipboard.read_text_as_application());
        EXPECT_EQ(clipboard.text_requests(), c.after_paste);
    }
}

TEST(SimClipboard, AWindowsSelectionExistsOnlyWhereATestSetsOne)
{
    Desktop desk;
    auto const window = desk.launch_focused(edit_box()).window();
    EXPECT_EQ(desk.clipboard().read_window_selection(window), std::nullopt) << "Windows has none";
    desk.clipboard().set_window_selection(window, "ls -l");
    EXPECT_EQ(desk.clipboard().read_window_selection(window), "ls -l");
    EXPECT_EQ(desk.clipboard().read_window_selection(os::no_window), std::nullopt);
}

}  // namespace
}  // namespace tovi::sim
