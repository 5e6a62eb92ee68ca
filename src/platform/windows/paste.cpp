#include "platform/windows/paste.h"

#include "log/debug_log.h"
#include "platform/windows/clipboard_operation.h"
#include "platform/windows/key_injection.h"
#include "platform/windows/text_length.h"

#include <fmt/format.h>

namespace tovi::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto modifier_release_wait = 200ms;
constexpr auto first_verify_wait = 30ms;
constexpr auto later_verify_wait = 100ms;
constexpr int verify_attempts = 5;
constexpr std::size_t title_capacity = 256;   // UTF-16 units

// The user may still hold Ctrl or Shift from the trigger; with them down Ctrl+V would be another chord.
void release_modifiers(os::Input& input)
{
    os::KeyInput const keys[] = {key_up(os::vk::control), key_up(os::vk::shift)};
    auto const sent = input.send_input(keys);
    if (sent.inserted != 0) {
        debug_log(fmt::format("[Paste] Step 1: Released Ctrl+Shift (SendInput returned {})", sent.inserted));
        return;
    }
    debug_log(fmt::format("[Paste] Step 1: SendInput modifier release returned 0, GetLastError={}. Trying keybd_event "
                          "fallback...",
                          sent.last_error));
    for (auto const& key : keys)
        keybd_event(input, key);
    debug_log("[Paste] Step 1: keybd_event modifier release sent");
}

// Some clipboards hand the text back a little shorter (line-end conversion), hence the 2 bytes.
void verify_clipboard(os::Clipboard& clipboard, Clock& clock, std::string_view text)
{
    std::size_t const expected = text.size() < 2 ? 0 : text.size() - 2;
    for (int attempt = 1; attempt <= verify_attempts; ++attempt) {
        clock.sleep_for(attempt == 1 ? first_verify_wait : later_verify_wait);
        if (auto read = clipboard.read_text(); read && read->size() >= expected)
            return;
        debug_log(fmt::format("[Paste] Clipboard verify attempt {} failed, retrying", attempt));
    }
    debug_log("[Paste] WARNING: Clipboard content not verified after 5 attempts, proceeding anyway");
}

// NOTE: a Ctrl+V that SendInput inserted only in part gets one fallback, never both the keys again
// and WM_PASTE: each of those alone pastes, so sending both inserted the text twice. When nothing
// could take the paste, that is an error rather than a success.
std::expected<void, Error> send_paste(os::Services& services)
{
    auto const result = send_ctrl_chord(services.input(), services.windows(), os::vk::key_v, os::WM_PASTE);
    if (result.fallback == ChordFallback::None) {
        debug_log("[Paste] Step 6: Ctrl+V sent OK (SendInput returned 4)");
        return {};
    }
    debug_log(fmt::format("[Paste] Step 6: WARNING: SendInput Ctrl+V returned {} (expected 4), GetLastError={}",
                          result.sent.inserted, result.sent.last_error));
    switch (result.fallback) {
    case ChordFallback::CompletedKeys:
        debug_log(fmt::format("[Paste] Step 6b: V went down; completed the missing {} key-up(s) with keybd_event",
                              4 - result.sent.inserted));
        return {};
    case ChordFallback::MessagePosted:
        debug_log(fmt::format("[Paste] Step 6c: WM_PASTE posted to HWND={}", hex(result.window)));
        return {};
    case ChordFallback::NoWindow:
        debug_log("[Paste] Step 6c: No valid target window for WM_PASTE");
        break;
    default:
        debug_log(fmt::format("[Paste] Step 6c: WM_PASTE could not be posted to HWND={}", hex(result.window)));
        break;
    }
    return std::unexpected(Error(fmt::format("Failed to paste: Ctrl+V could not be sent (SendInput returned {}, "
                                             "GetLastError={}); the text is left on the clipboard",
                                             result.sent.inserted, result.sent.last_error)));
}

}  // namespace

std::expected<void, Error> paste_text(os::Services& services, Clock& clock, std::string_view text)
{
    auto& clipboard = services.clipboard();
    auto& windows = services.windows();
    ClipboardOperation operation;

    release_modifiers(services.input());
    debug_log("[Paste] Step 2: Waiting 200ms for modifier release to propagate...");
    clock.sleep_for(modifier_release_wait);

    auto const target = windows.foreground_window();
    debug_log(fmt::format("[Paste] Target: text_len={} chars, foreground HWND={}, title='{}'", char_count(text),
                          hex(target), windows.window_text(target, title_capacity)));

    auto original = operation.take_original(clipboard);
    debug_log(fmt::format("[Paste] Step 3: Clipboard original content: {}", original.describe()));

    if (auto written = clipboard.write_text(text); !written) {
        // The clipboard still holds what it held; an original handed on from a pending restore
        // would otherwise be lost with it.
        if (operation.original_was_handed_on())
            schedule_clipboard_restore(clipboard, clock, std::move(original), clipboard.sequence_number());
        return std::unexpected(Error(fmt::format("Failed to write to clipboard: {}", written.error().text())));
    }
    auto const sequence_after_write = clipboard.sequence_number();
    debug_log(fmt::format("[Paste] Step 3: Clipboard write OK ({}B)", text.size()));

    verify_clipboard(clipboard, clock, text);

    if (auto const foreground = windows.foreground_window(); foreground != os::no_window)
        (void)windows.set_foreground_window(foreground);

    if (auto sent = send_paste(services); !sent) {
        debug_log("[Paste] FAILED: Ctrl+V not delivered; the text stays on the clipboard, no restore");
        return sent;
    }
    debug_log("[Paste] Completed");

    if (!original.empty()) {
        clipboard_operation_active().exchange(false);
        debug_log(fmt::format("[Paste] Step 7: Scheduling clipboard restore in 800ms ({})", original.describe()));
        schedule_clipboard_restore(clipboard, clock, std::move(original), sequence_after_write);
    }
    return {};
}

std::expected<void, Error> replace_selection(os::Services& services, Clock& clock, std::string_view text)
{
    debug_log(fmt::format("[ReplaceSelection] Replacing selection with {} chars", char_count(text)));
    return paste_text(services, clock, text);
}

std::expected<void, Error> simulate_paste(os::Services& services, Clock& clock, std::string_view text)
{
    debug_log(fmt::format("[Paste] Simulating paste, text_len={}...", text.size()));
    return paste_text(services, clock, text);
}

}  // namespace tovi::platform
