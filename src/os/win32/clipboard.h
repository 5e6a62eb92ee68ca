#pragma once
// The Windows clipboard. Text is CF_UNICODETEXT, an image is CF_DIB (32-bit rows, alpha kept), and
// every other format that lives in global memory is kept as its bytes. Any thread; calls are
// serialised, and each opens the clipboard for as short a time as it can, retrying while another
// window holds it open.
// The clipboard is opened for a hidden message-only window of ours, which a thread of its own
// serves: Windows sends the owner messages (WM_DESTROYCLIPBOARD when another program empties the
// clipboard) and would hang that program on an owner nobody serves.

#include "os/clipboard.h"

#include <cstdint>
#include <expected>
#include <mutex>
#include <thread>

namespace os::win32 {

class Clipboard final : public os::Clipboard {
public:
    Clipboard();
    ~Clipboard() override;
    Clipboard(Clipboard const&) = delete;
    Clipboard& operator=(Clipboard const&) = delete;

    std::expected<std::string, tovi::Error> read_text() override;
    std::expected<ClipboardImage, tovi::Error> read_image() override;
    std::expected<void, tovi::Error> write_text(std::string_view utf8) override;
    std::expected<void, tovi::Error> write_image(ClipboardImage const& image) override;
    std::expected<ClipboardContents, tovi::Error> read_all() override;
    std::expected<void, tovi::Error> write_all(ClipboardContents const& contents) override;
    std::uint32_t sequence_number() override;

private:
    class Opened;
    std::expected<Opened, tovi::Error> open();

    std::mutex m_mutex;
    std::thread m_owner_thread;
    std::uint32_t m_owner_thread_id = 0;
    void* m_owner = nullptr;  // HWND
};

}  // namespace os::win32
