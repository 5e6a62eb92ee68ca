// The clipboard's bitmaps as other programs put them there: each kind read as the same two-by-two
// image, whatever its bit depth, row order, row padding or mask layout.

#include "os/win32/dib.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>

namespace tovi::os::win32 {
namespace {

// Top row red then green, bottom row blue then half-transparent white.
ClipboardImage const expected{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}};

struct Bitmap {
    int bits = 32;
    bool top_down = false;
    bool bit_fields = false;
    bool alpha = true;  // false: every fourth byte zero, as programs that leave it unused write it
};

void append(std::vector<std::uint8_t>& bytes, void const* data, std::size_t size)
{
    bytes.resize(bytes.size() + size);
    std::memcpy(bytes.data() + bytes.size() - size, data, size);
}

// The expected image as a program of that kind would put it on the clipboard.
std::vector<std::uint8_t> make(Bitmap const& kind)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 2;
    header.biHeight = kind.top_down ? -2 : 2;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(kind.bits);
    header.biCompression = kind.bit_fields ? BI_BITFIELDS : BI_RGB;
    std::vector<std::uint8_t> dib;
    append(dib, &header, sizeof header);
    std::uint32_t const masks[] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    if (kind.bit_fields)
        append(dib, masks, sizeof masks);
    for (int stored = 0; stored < 2; ++stored) {
        int const row = kind.top_down ? stored : 1 - stored;
        std::size_t const row_start = dib.size();
        for (int x = 0; x < 2; ++x) {
            auto const* rgba = &expected.rgba[(row * 2 + x) * 4];
            std::uint8_t const pixel[] = {rgba[2], rgba[1], rgba[0], kind.alpha ? rgba[3] : std::uint8_t(0)};
            append(dib, pixel, kind.bits / 8);
        }
        while ((dib.size() - row_start) % 4 != 0)  // rows end on four bytes
            dib.push_back(0);
    }
    return dib;
}

TEST(DeviceIndependentBitmap, EveryKindReadsAsTheSameImage)
{
    auto opaque = expected;
    for (std::size_t at = 3; at < opaque.rgba.size(); at += 4)
        opaque.rgba[at] = 255;
    struct Case {
        std::string_view name;
        Bitmap kind;
        ClipboardImage image;
    };
    Case const cases[] = {
        {"32 bits, bottom-up", {}, expected},
        {"32 bits, top-down", {.top_down = true}, expected},
        {"32 bits with bit fields", {.bit_fields = true}, expected},
        {"32 bits, fourth bytes unused", {.alpha = false}, opaque},
        {"24 bits, rows padded", {.bits = 24}, opaque},
        {"24 bits, top-down", {.bits = 24, .top_down = true}, opaque},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = dib_to_image(make(c.kind));
        ASSERT_TRUE(image);
        EXPECT_EQ(*image, c.image);
    }
}

TEST(DeviceIndependentBitmap, WhatCannotBeReadIsNoImage)
{
    auto const valid = make({});
    struct Case {
        std::string_view name;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    Case const cases[] = {
        {"cut short", [](auto& dib) { dib.pop_back(); }},
        {"only part of a header", [](auto& dib) { dib.resize(10); }},
        {"8 bits with a palette", [](auto& dib) { dib[14] = 8; }},
        {"run-length compressed", [](auto& dib) { dib[16] = BI_RLE8; }},
        {"a width of zero", [](auto& dib) { std::memset(&dib[4], 0, 4); }},
        {"a palette past the end", [](auto& dib) { dib[32] = 0xFF; }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto dib = valid;
        c.spoil(dib);
        EXPECT_FALSE(dib_to_image(dib));
    }
}

TEST(DeviceIndependentBitmap, AnImageComesBackAsItWasWritten)
{
    ASSERT_TRUE(well_formed(expected));
    EXPECT_EQ(dib_to_image(image_to_dib(expected)), expected);
    EXPECT_FALSE(well_formed(ClipboardImage{2, 2, std::vector<std::uint8_t>(15)}));
    EXPECT_FALSE(well_formed(ClipboardImage{0, 0, {}}));
}

}  // namespace
}  // namespace tovi::os::win32
