// The desktop clipboard on a real X display (the test scripts start Xvfb and export DISPLAY): what
// we write, another client (xclip, or a second clipboard with its own connection) pastes, and the
// other way round; large transfers; a saved clipboard of several targets put back whole.

#include "os/linux/clipboard.h"
#include "os/linux/png_image.h"
#include "os/linux/x_connection.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

// After gtest: Xlib defines None as a macro.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tovi::os::lnx {
namespace {

using namespace std::chrono_literals;

bool has_display_and_xclip() { return std::getenv("DISPLAY") && std::system("command -v xclip >/dev/null 2>&1") == 0; }

// What xclip pastes from the clipboard in `target`.
std::string xclip_paste(std::string const& target = "UTF8_STRING")
{
    auto* pipe = ::popen(fmt::format("timeout 10 xclip -selection clipboard -o -t '{}'", target).c_str(), "r");
    if (!pipe)
        return "<xclip did not start>";
    std::string out;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// xclip takes the clipboard with `bytes` and serves them from the background until another client
// takes it over (every test ends with a write of ours, which ends it).
void xclip_copy(std::string const& bytes, std::string const& target = "UTF8_STRING")
{
    auto const file = std::filesystem::temp_directory_path() / fmt::format("tovi-clip-{}", ::getpid());
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_EQ(
        std::system(
            fmt::format("xclip -selection clipboard -i -t '{}' '{}' >/dev/null 2>&1", target, file.string()).c_str()),
        0);
    std::filesystem::remove(file);
}

// Reads until `expected` arrives: xclip takes the clipboard from its background process.
std::string read_text_until(Clipboard& clipboard, std::string const& expected)
{
    std::string last;
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(20ms)) {
        last = clipboard.read_text().value_or("<no text>");
        if (last == expected)
            break;
    }
    return last;
}

ClipboardImage checker(std::uint32_t width, std::uint32_t height)
{
    ClipboardImage image{width, height, {}};
    for (std::uint32_t i = 0; i < width * height; ++i)
        image.rgba.insert(image.rgba.end(),
                          {std::uint8_t(i * 7), std::uint8_t(i % 2 ? 255 : 0), 40, std::uint8_t(128 + i % 100)});
    return image;
}

struct DesktopClipboard : ::testing::Test {
    void SetUp() override
    {
        if (!has_display_and_xclip())
            GTEST_SKIP() << "needs DISPLAY and xclip: run through scripts/test.sh, which starts Xvfb";
    }
    void TearDown() override { (void)ours.write_text("end of test"); }  // ends any xclip still serving
    Clipboard ours;
};

TEST_F(DesktopClipboard, TextTravelsBothWaysWithAnotherApplication)
{
    std::string const text = "Grüße, clipboard ✓\nsecond line";
    ASSERT_TRUE(ours.write_text(text));
    EXPECT_EQ(xclip_paste(), text);
    EXPECT_EQ(xclip_paste("text/plain;charset=utf-8"), text);
    EXPECT_EQ(ours.read_text(), text);

    xclip_copy("written by xclip");
    EXPECT_EQ(read_text_until(ours, "written by xclip"), "written by xclip");

    Clipboard latin1_only;  // an application that offers its text as STRING alone
    ASSERT_TRUE(latin1_only.write_all({.other = {{0, "STRING", {'c', 'a', 'f', 0xE9}}}}));
    EXPECT_EQ(ours.read_text(), "café") << "STRING is Latin-1";
}

TEST_F(DesktopClipboard, LargeTransfersGoIncrementallyBothWays)
{
    std::string large(3 * 1024 * 1024 + 17, 'x');
    for (std::size_t i = 0; i < large.size(); i += 997)
        large[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(ours.write_text(large));
    auto const pasted = xclip_paste();
    EXPECT_EQ(pasted.size(), large.size());
    EXPECT_TRUE(pasted == large);

    std::string other(large.rbegin(), large.rend());
    xclip_copy(other);
    auto const read = read_text_until(ours, other);
    EXPECT_EQ(read.size(), other.size());
    EXPECT_TRUE(read == other);
}

TEST_F(DesktopClipboard, SequenceNumberChangesOnEveryWriteByAnyone)
{
    Clipboard another;  // a second X client
    auto const start = ours.sequence_number();
    EXPECT_EQ(ours.sequence_number(), start) << "nobody wrote in between";
    ASSERT_TRUE(ours.write_text("one"));
    auto const after_ours = ours.sequence_number();
    EXPECT_NE(after_ours, start);
    ASSERT_TRUE(ours.write_text("two"));
    EXPECT_NE(ours.sequence_number(), after_ours) << "a write over our own content still counts";
    auto const before_another = ours.sequence_number();
    ASSERT_TRUE(another.write_text("three"));
    EXPECT_NE(ours.sequence_number(), before_another);
    EXPECT_EQ(ours.read_text(), "three");
    auto const before_xclip = ours.sequence_number();
    xclip_copy("four");
    EXPECT_EQ(read_text_until(ours, "four"), "four");
    EXPECT_NE(ours.sequence_number(), before_xclip);
}

TEST_F(DesktopClipboard, SnapshotOfSeveralTargetsIsRestoredWhole)
{
    Clipboard another;  // the application the user copied from
    std::string const html = "<b>bold</b> words";
    ClipboardContents const copied{.text = "bold words",
                                   .image = checker(5, 3),
                                   .other = {{0, "text/html", std::vector<std::uint8_t>(html.begin(), html.end())},
                                             {0, "application/x-tovi-test", {0, 1, 2, 255}}}};
    ASSERT_TRUE(another.write_all(copied));

    auto snapshot = ours.read_all();
    ASSERT_TRUE(snapshot) << snapshot.error().text();
    EXPECT_EQ(snapshot->text, copied.text);
    EXPECT_EQ(snapshot->image, copied.image);
    ASSERT_EQ(snapshot->other.size(), 2u);
    EXPECT_EQ(snapshot->other[0].name, "text/html");
    EXPECT_EQ(snapshot->other[0].data, copied.other[0].data);
    EXPECT_NE(snapshot->other[0].id, 0u) << "the target's atom";
    EXPECT_EQ(snapshot->other[1].data, copied.other[1].data);

    ASSERT_TRUE(ours.write_text("pasted text"));
    ASSERT_TRUE(ours.write_all(*snapshot));
    EXPECT_EQ(xclip_paste(), "bold words");
    EXPECT_EQ(xclip_paste("text/html"), html);
    auto const png = xclip_paste("image/png");
    EXPECT_EQ(decode_png(std::span(reinterpret_cast<std::uint8_t const*>(png.data()), png.size())), copied.image);
    auto const seen_by_another = another.read_all();
    ASSERT_TRUE(seen_by_another);
    EXPECT_EQ(*seen_by_another, *snapshot);
}

TEST_F(DesktopClipboard, EmptyAndImageOnlyClipboards)
{
    ASSERT_TRUE(ours.write_all({}));
    Clipboard another;
    auto const empty = another.read_all();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(another.read_text().error().text(), "The clipboard holds no text");

    ASSERT_TRUE(ours.write_image(checker(64, 64)));
    EXPECT_EQ(another.read_image(), checker(64, 64));
    EXPECT_EQ(another.read_text().error().text(), "The clipboard holds no text");
    EXPECT_FALSE(ours.write_image({.width = 2, .height = 2, .rgba = {1, 2, 3}}));
}

}  // namespace
}  // namespace tovi::os::lnx

namespace tovi::os::lnx {
namespace {

TEST_F(DesktopClipboard, EveryPasteOfOurTextIsARequestSeen)
{
    ASSERT_TRUE(ours.write_text("dictated"));
    auto const before = ours.text_requests();
    EXPECT_TRUE(before.later_ones_seen);
    EXPECT_EQ(ours.read_text(), "dictated");
    EXPECT_EQ(ours.text_requests(), before) << "our own read is no paste";
    for (int paste = 1; paste <= 2; ++paste) {
        EXPECT_EQ(xclip_paste(), "dictated");
        EXPECT_EQ(ours.text_requests().count, before.count + paste);
    }
    xclip_copy("the user's");
    EXPECT_EQ(read_text_until(ours, "the user's"), "the user's");
    EXPECT_FALSE(ours.text_requests().later_ones_seen) << "the clipboard is another application's now";
}

TEST_F(DesktopClipboard, AWindowsSelectionIsThePrimarySelectionItsClientOwns)
{
    auto const file = std::filesystem::temp_directory_path() / fmt::format("tovi-primary-{}", ::getpid());
    std::ofstream(file, std::ios::binary) << "ls -l";
    ASSERT_EQ(std::system(fmt::format("xclip -selection primary -i '{}' >/dev/null 2>&1", file.string()).c_str()), 0);
    std::filesystem::remove(file);

    XConnection x = open_x_connection();
    ASSERT_TRUE(x);
    ::Window owner = None;
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         owner == None && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(20ms))
        owner = XGetSelectionOwner(x.get(), XA_PRIMARY);
    ASSERT_NE(owner, None);
    ::Window const stranger = XCreateSimpleWindow(x.get(), DefaultRootWindow(x.get()), 0, 0, 1, 1, 0, 0, 0);
    XSync(x.get(), False);

    EXPECT_EQ(ours.read_window_selection(WindowHandle{owner}), "ls -l");
    EXPECT_EQ(ours.read_window_selection(WindowHandle{owner + 1}), "ls -l") << "another id of the same client";
    EXPECT_EQ(ours.read_window_selection(WindowHandle{stranger}), std::nullopt) << "a window of another client";
    EXPECT_EQ(ours.read_window_selection(no_window), std::nullopt);
    // Another client takes PRIMARY: xclip stops serving it.
    XSetSelectionOwner(x.get(), XA_PRIMARY, stranger, CurrentTime);
    XSync(x.get(), False);
    EXPECT_EQ(ours.read_window_selection(WindowHandle{owner}), std::nullopt);
}

}  // namespace
}  // namespace tovi::os::lnx
