// What the Windows clipboard holds beyond the formats every backend shares: a picture as an enhanced
// metafile, which is a handle of its own and not memory, kept and put back through its bytes.

#include "os/win32/clipboard.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tovi::os::win32 {
namespace {

// A small picture: one filled rectangle.
std::vector<std::uint8_t> metafile_bytes()
{
    HDC canvas = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Rectangle(canvas, 1, 2, 30, 40);
    HENHMETAFILE metafile = CloseEnhMetaFile(canvas);
    std::vector<std::uint8_t> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    DeleteEnhMetaFile(metafile);
    return bytes;
}

TEST(Win32Clipboard, AnEnhancedMetafileIsKeptAndPutBack)
{
    Clipboard clipboard;
    auto const picture = metafile_bytes();
    ASSERT_FALSE(picture.empty());
    ClipboardContents const saved{.text = "caption", .other = {OpaqueClipboardFormat{CF_ENHMETAFILE, {}, picture}}};
    ASSERT_TRUE(clipboard.write_all(saved));
    auto const read = clipboard.read_all();
    ASSERT_TRUE(read);
    auto const metafile = std::ranges::find(read->other, CF_ENHMETAFILE, &OpaqueClipboardFormat::id);
    ASSERT_NE(metafile, read->other.end()) << "the metafile was lost";
    EXPECT_EQ(metafile->data, picture);

    // Put back after someone else wrote, it reads as it did.
    ASSERT_TRUE(clipboard.write_text("someone else's"));
    ASSERT_TRUE(clipboard.write_all(*read));
    EXPECT_EQ(clipboard.read_all(), read);
}

// The promised text is rendered before the owner window goes, so it outlives the program's clipboard.
TEST(Win32Clipboard, TheTextStaysWhenTheProgramLetsGo)
{
    {
        Clipboard clipboard;
        ASSERT_TRUE(clipboard.write_text("kept after exit"));
    }
    EXPECT_EQ(Clipboard().read_text().value_or("(none)"), "kept after exit");
}

TEST(Win32Clipboard, NoWindowHandsOutASelection)
{
    Clipboard clipboard;
    EXPECT_EQ(clipboard.read_window_selection(
                  static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(GetDesktopWindow()))),
              std::nullopt);
}

}  // namespace
}  // namespace tovi::os::win32
