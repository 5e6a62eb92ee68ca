#pragma once
// Images as the clipboard holds them (CF_DIB: a BITMAPINFOHEADER and rows of pixels) and as the
// program does (RGBA rows, top to bottom). Pure conversions, any thread.

#include "os/clipboard.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tovi::os::win32 {

// A bitmap of 24 or 32 bits a pixel, bottom-up or top-down, uncompressed or with bit fields; none
// for any other kind or for bytes too short for its size. 32-bit rows whose fourth bytes are all
// zero come from programs that leave them unused: those pixels are opaque.
std::optional<ClipboardImage> dib_to_image(std::span<std::uint8_t const> dib);

// Its pixels fill its size exactly, and the size fits a bitmap header.
bool well_formed(ClipboardImage const& image);

// A well-formed image as a bottom-up 32-bit bitmap with its alpha kept.
std::vector<std::uint8_t> image_to_dib(ClipboardImage const& image);

}  // namespace tovi::os::win32
