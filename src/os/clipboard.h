#pragma once
// The clipboard as Windows presents it: text, an image, and other formats that the program keeps
// only as opaque data. Any thread may call it; calls are serialised inside, because only one window
// can hold the clipboard open at a time.

#include "base/error.h"
#include "os/win32.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::os {

// An image as RGBA bytes, 4 a pixel, rows top to bottom.
struct ClipboardImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba = {};
    friend bool operator==(ClipboardImage const&, ClipboardImage const&) = default;
};

// A format the program does not interpret (a list of files, rich text), kept as the bytes the
// clipboard hands out so that it can be put back as it was.
struct OpaqueClipboardFormat {
    std::uint32_t id = 0;   // the clipboard format number
    std::string name = {};  // its registered name, for logs
    std::vector<std::uint8_t> data = {};
    friend bool operator==(OpaqueClipboardFormat const&, OpaqueClipboardFormat const&) = default;
};

// Everything the clipboard holds at one moment.
struct ClipboardContents {
    std::optional<std::string> text = {};
    std::optional<ClipboardImage> image = {};
    std::vector<OpaqueClipboardFormat> other = {};
    bool empty() const { return !text && !image && other.empty(); }
    friend bool operator==(ClipboardContents const&, ClipboardContents const&) = default;
};

// Who has asked for the text this program last put on the clipboard (write_text, write_all).
struct TextRequests {
    std::uint32_t count = 0;  // requests by other programs seen so far; only its changes mean anything
    // Whether a further request would be seen: false once the clipboard holds another program's
    // content, and on Windows once the text has been rendered (see Clipboard::text_requests).
    bool later_ones_seen = false;
    friend bool operator==(TextRequests const&, TextRequests const&) = default;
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
    // Every format present, read while the clipboard is open once (EnumClipboardFormats).
    virtual std::expected<ClipboardContents, tovi::Error> read_all() = 0;
    // Empties the clipboard and puts every format of `contents` there in one opening.
    virtual std::expected<void, tovi::Error> write_all(ClipboardContents const& contents) = 0;
    // GetClipboardSequenceNumber: changes on every write, by anyone.
    virtual std::uint32_t sequence_number() = 0;

    // How the program sees that an application pasted its text: the application asks the clipboard's
    // owner for it. On Windows that is delayed rendering: write_text and write_all put CF_UNICODETEXT
    // there as a promise (SetClipboardData(CF_UNICODETEXT, nullptr)) and render it on WM_RENDERFORMAT
    // (WM_RENDERALLFORMATS before the program's window goes); `count` counts those WM_RENDERFORMAT
    // messages, and `later_ones_seen` turns false after the first, since a rendered text stays there
    // for every later reader. The program's own read_text / read_all answer from the copy it wrote and
    // never render or count. On X every paste asks the owner, so every request counts.
    virtual TextRequests text_requests() = 0;
    // The text selected in `window`, where the desktop hands a selection out without a key press: on X
    // the PRIMARY selection, when the X client of `window` owns it. None otherwise, and always on
    // Windows, which has no such selection (a console's selection is read through UI Automation).
    virtual std::optional<std::string> read_window_selection(WindowHandle window) = 0;
};

}  // namespace tovi::os
