#pragma once
// The Windows clipboard. Text is CF_UNICODETEXT, an image is CF_DIB (32-bit rows, alpha kept), and
// every other format that lives in global memory is kept as its bytes. Any thread; calls are
// serialised, and each opens the clipboard for as short a time as it can, retrying while another
// window holds it open.
// The clipboard is opened for a hidden message-only window of ours, which a thread of its own
// serves: Windows sends the owner messages (WM_DESTROYCLIPBOARD when another program empties the
// clipboard) and would hang that program on an owner nobody serves.
// Text this program writes is a promise (delayed rendering): the owner window renders it when an
// application first asks (WM_RENDERFORMAT), which is how text_requests sees a paste, and before it
// goes (WM_RENDERALLFORMATS), so the text outlives the program.

#include "os/clipboard.h"

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tovi::os::win32 {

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
    TextRequests text_requests() override;
    // Windows has no selection a window hands out without a key press: always none.
    std::optional<std::string> read_window_selection(WindowHandle window) override;

    // What the owner window knows of the text it promised; its messages and the calls share it.
    struct Promise {
        std::mutex mutex;
        std::optional<std::wstring> text;  // the text promised and not yet taken from us
        TextRequests requests;
    };

private:
    class Opened;
    std::expected<Opened, tovi::Error> open();
    // Empties the clipboard and promises `utf8` as CF_UNICODETEXT, with the clipboard open.
    std::expected<void, tovi::Error> promise_text(Opened const& opened, std::string_view utf8);
    // The text we promised, while the clipboard still holds our promise.
    std::optional<std::string> own_text();

    Promise m_promise;

    std::mutex m_mutex;
    std::thread m_owner_thread;
    std::uint32_t m_owner_thread_id = 0;
    void* m_owner = nullptr;  // HWND
};

}  // namespace tovi::os::win32
