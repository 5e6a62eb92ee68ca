#pragma once
// The clipboard on Linux, for now: text and images kept inside this process, so that the program's
// own save-and-restore works; other applications do not see them. The system clipboard comes with
// the GTK host.

#include "os/clipboard.h"
#include "os/linux/no_counterpart.h"

#include <mutex>
#include <optional>

namespace os::lnx {

class Clipboard final : public os::Clipboard {
public:
    std::expected<std::string, tovi::Error> read_text() override;
    std::expected<ClipboardImage, tovi::Error> read_image() override;
    std::expected<void, tovi::Error> write_text(std::string_view utf8) override;
    std::expected<void, tovi::Error> write_image(ClipboardImage const& image) override;
    std::expected<ClipboardContents, tovi::Error> read_all() override;
    std::expected<void, tovi::Error> write_all(ClipboardContents const& contents) override;
    std::uint32_t sequence_number() override;

private:
    // FIXME: reach the desktop's clipboard (through the GTK host) instead of a process-local one.
    NoCounterpart m_note{"[OS] Clipboard is local to this process on Linux: other applications do not see it"};
    std::mutex m_mutex;
    ClipboardContents m_contents;
    std::uint32_t m_sequence = 1;
};

}  // namespace os::lnx
