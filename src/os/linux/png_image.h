#pragma once
// Clipboard images travel between X applications as PNG ("image/png"); the program holds them as
// RGBA pixels. Any thread.

#include "os/clipboard.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tovi::os::lnx {

// None when the bytes are not a PNG image.
std::optional<ClipboardImage> decode_png(std::span<std::uint8_t const> png);
// None when the pixels do not fill width x height.
std::optional<std::vector<std::uint8_t>> encode_png(ClipboardImage const& image);

}  // namespace tovi::os::lnx
