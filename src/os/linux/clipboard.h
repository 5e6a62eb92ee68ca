#pragma once
// The clipboard on Linux: the desktop's CLIPBOARD selection, shared with every other X application.
// Text travels as UTF-8 (UTF8_STRING and its aliases), an image as PNG, and every other target
// another application offers is kept as opaque bytes under its name, so a saved clipboard can be
// put back as it was. A window's selection is X's PRIMARY selection. Any thread; the selection itself lives on a thread of its own (x11_selection.h).

#include "os/clipboard.h"
#include "os/linux/x11_selection.h"

#include <mutex>
#include <optional>

namespace tovi::os::lnx {

class Clipboard final : public os::Clipboard {
public:
    std::expected<std::string, tovi::Error> read_text() override;
    std::expected<ClipboardImage, tovi::Error> read_image() override;
    std::expected<void, tovi::Error> write_text(std::string_view utf8) override;
    std::expected<void, tovi::Error> write_image(ClipboardImage const& image) override;
    std::expected<ClipboardContents, tovi::Error> read_all() override;
    std::expected<void, tovi::Error> write_all(ClipboardContents const& contents) override;
    std::uint32_t sequence_number() override;
    // Every request for our text counts: each X paste asks the owner.
    TextRequests text_requests() override;
    std::optional<std::string> read_window_selection(WindowHandle window) override;

private:
    // What we wrote last, while nobody has written since: read back as it was given.
    std::optional<ClipboardContents> still_ours();

    X11Selection m_selection;
    std::mutex m_mutex;  // one operation at a time, as on a clipboard that one window opens
    std::optional<ClipboardContents> m_written;
    std::uint32_t m_written_sequence = 0;
};

}  // namespace tovi::os::lnx
