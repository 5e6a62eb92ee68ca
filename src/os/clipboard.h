#pragma once
// The clipboard as Windows presents it: text, an image, and other formats that the program keeps
// only as opaque data. Any thread may call it; calls are serialised inside, because only one window
// can hold the clipboard open at a time.

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// An image as RGBA bytes, 4 a pixel, rows top to bottom.
struct ClipboardImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba = {};
    friend bool operator==(ClipboardImage const&, ClipboardImage const&) = default;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Text as UTF-8; an error when there is no text on the clipboard or it cannot be opened.
    virtual std::expected<std::string, tovi::Error> read_text() = 0;
    virtual std::expected<ClipboardImage, tovi::Error> read_image() = 0;
    // Each write empties the clipboard first, so it replaces every format.
    virtual std::expected<void, tovi::Error> write_text(std::string_view utf8) = 0;
    virtual std::expected<void, tovi::Error> write_image(ClipboardImage const& image) = 0;
    // GetClipboardSequenceNumber: changes on every write, by anyone.
    virtual std::uint32_t sequence_number() = 0;
};

}  // namespace os
