#include "platform/windows/paste.h"

#include "base/utf8.h"
#include "log/debug_log.h"
#include "platform/windows/clipboard_operation.h"
#include "platform/windows/key_injection.h"
#include "platform/windows/terminals.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

namespace tovi::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto modifier_release_wait = 200ms;
constexpr auto first_verify_wait = 30ms;
constexpr auto later_verify_wait = 100ms;
constexpr int verify_attempts = 5;
// How long the target has to ask for the text after the paste keys. A target that asks later than
// this would paste the user's clipboard, which is put back at once; one that never asks did not paste.
constexpr auto paste_request_limit = 1000ms;
constexpr auto paste_request_poll = 10ms;
constexpr std::size_t logged_title_capacity = 256;  // UTF-16 units

void release_modifiers_before_paste(os::Input& input)
{
    auto const keys = modifier_release(input);
    auto const sent = input.send_input(keys);
    if (sent.inserted == keys.size()) {
        debug_log(
            fmt::format("[Paste] Step 1: Released Ctrl, Shift, Alt and Win (SendInput returned {})", sent.inserted));
        return;
    }
    debug_log(fmt::format("[Paste] Step 1: SendInput modifier release returned {}, GetLastError={}. Trying keybd_event "
                          "fallback...",
                          sent.inserted, sent.last_error));
    // SendInput inserts a prefix of the batch: the rest goes out one by one.
    for (std::size_t i = sent.inserted; i < keys.size(); ++i)
        keybd_event(input, keys[i]);
    debug_log("[Paste] Step 1: keybd_event modifier release sent");
}

// A modifier down right before Ctrl+V: the user pressed one again after the release, or the
// release never went out.
std::optional<std::uint16_t> held_modifier(os::Input& input)
{
    for (auto const vk : modifier_keys)
        if (input.async_key_state(vk) < 0)
            return vk;
    return std::nullopt;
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

// The chord's modifiers, Ctrl first.
std::vector<std::uint16_t> modifiers_of(PasteKeys keys)
{
    switch (keys) {
    case PasteKeys::CtrlShiftV: return {os::vk::control, os::vk::shift};
    case PasteKeys::ShiftInsert: return {os::vk::shift};
    default: return {os::vk::control};
    }
}

// NOTE: a paste chord that SendInput inserted only in part gets one fallback, never both the keys
// again and WM_PASTE: each of those alone pastes, so sending both inserted the text twice. When
// nothing could take the paste, that is an error rather than a success.
std::expected<void, Error> send_paste(os::Services& services, PasteKeys keys)
{
    auto const modifiers = modifiers_of(keys);
    auto const key = keys == PasteKeys::ShiftInsert ? os::vk::insert : os::vk::key_v;
    auto const result = send_chord(services.input(), services.windows(), modifiers, key, os::wm::paste);
    auto const name = paste_keys_name(keys);
    auto const expected = 2 + 2 * modifiers.size();
    if (result.fallback == ChordFallback::None) {
        debug_log(fmt::format("[Paste] Step 6: {} sent OK (SendInput returned {})", name, expected));
        return {};
    }
    debug_log(fmt::format("[Paste] Step 6: WARNING: SendInput {} returned {} (expected {}), GetLastError={}", name,
                          result.sent.inserted, expected, result.sent.last_error));
    switch (result.fallback) {
    case ChordFallback::CompletedKeys:
        debug_log(fmt::format("[Paste] Step 6b: the key went down; completed the missing {} key-up(s) with keybd_event",
                              expected - result.sent.inserted));
        return {};
    case ChordFallback::MessagePosted:
        debug_log(fmt::format("[Paste] Step 6c: WM_PASTE posted to HWND={}", hex(result.window)));
        return {};
    case ChordFallback::NoWindow: debug_log("[Paste] Step 6c: No valid target window for WM_PASTE"); break;
    default:
        debug_log(fmt::format("[Paste] Step 6c: WM_PASTE could not be posted to HWND={}", hex(result.window)));
        break;
    }
    return std::unexpected(Error(fmt::format("Failed to paste: {} could not be sent (SendInput returned {}, "
                                             "GetLastError={})",
                                             name, result.sent.inserted, result.sent.last_error)));
}

// A paste chord with another modifier down would be another chord: better no keys and an error
// than a text reported as pasted that never arrived.
std::expected<void, Error> send_paste_cleanly(os::Services& services, PasteKeys keys)
{
    if (auto const held = held_modifier(services.input())) {
        debug_log(fmt::format("[Paste] Step 6: key 0x{:02X} is held down, {} not sent", *held, paste_keys_name(keys)));
        return std::unexpected(
            Error(fmt::format("Failed to paste: a modifier key is held down, {} was not sent", paste_keys_name(keys))));
    }
    return send_paste(services, keys);
}

// The keys that paste into the window: a terminal's own, else Ctrl+V.
PasteKeys paste_keys_for(os::WindowSystem& windows, os::WindowHandle window)
{
    auto const terminal = terminal_of(windows, window);
    if (!terminal)
        return PasteKeys::CtrlV;
    debug_log(fmt::format("[Paste] Step 5: the foreground window is a terminal; it pastes with {}",
                          paste_keys_name(*terminal)));
    return *terminal;
}

// NOTE: the keys going out is no proof of a paste: an application that takes Ctrl+V for something
// else (a terminal's literal-next, an editor's next page) never reads the clipboard. A paste asks
// the clipboard's owner for the text; when no request comes, the words were not delivered.
std::expected<void, Error> await_paste_request(os::Clipboard& clipboard, Clock& clock, os::TextRequests before)
{
    if (!before.later_ones_seen) {
        debug_log("[Paste] Step 6d: a read of the clipboard cannot be seen now; taken as pasted");
        return {};
    }
    for (auto waited = 0ms; waited < paste_request_limit; waited += paste_request_poll) {
        auto const now = clipboard.text_requests();
        if (now.count != before.count) {
            debug_log(fmt::format("[Paste] Step 6d: the target read the clipboard after {} ms", waited.count()));
            return {};
        }
        if (!now.later_ones_seen) {
            debug_log("[Paste] Step 6d: the clipboard changed hands before the target read it; taken as pasted");
            return {};
        }
        clock.sleep_for(paste_request_poll);
    }
    debug_log(fmt::format("[Paste] Step 6d: nothing read the clipboard within {} ms", paste_request_limit.count()));
    return std::unexpected(Error(fmt::format("Failed to paste: the application did not read the clipboard within {} ms",
                                             paste_request_limit.count())));
}

std::expected<void, Error> deliver(os::Services& services, Clock& clock, PasteKeys keys)
{
    if (keys == PasteKeys::None) {
        debug_log("[Paste] Step 6: the terminal takes no paste from the keyboard; no keys sent");
        return std::unexpected(Error("Failed to paste: the terminal takes no paste from the keyboard"));
    }
    auto const before = services.clipboard().text_requests();
    if (auto sent = send_paste_cleanly(services, keys); !sent)
        return sent;
    return await_paste_request(services.clipboard(), clock, before);
}

}  // namespace

std::expected<void, Error> paste_text(os::Services& services, Clock& clock, std::string_view text)
{
    auto& clipboard = services.clipboard();
    auto& windows = services.windows();
    ClipboardOperation operation;

    release_modifiers_before_paste(services.input());
    debug_log("[Paste] Step 2: Waiting 200ms for modifier release to propagate...");
    clock.sleep_for(modifier_release_wait);

    auto const target = windows.foreground_window();
    debug_log(fmt::format("[Paste] Target: text_len={} chars, foreground HWND={}, title='{}'", utf8::count(text),
                          hex(target), windows.window_text(target, logged_title_capacity)));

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

    auto const foreground = windows.foreground_window();
    if (foreground != os::no_window)
        (void)windows.set_foreground_window(foreground);

    if (auto delivered = deliver(services, clock, paste_keys_for(windows, foreground)); !delivered) {
        // The caller keeps the words (the result window shows them), so the clipboard is the user's
        // again at once: nothing will read the text from it.
        if (!original.empty()) {
            restore_clipboard(clipboard, original);
            debug_log(
                fmt::format("[Paste] FAILED: the text was not pasted; clipboard restored ({})", original.describe()));
        } else {
            debug_log("[Paste] FAILED: the text was not pasted");
        }
        return delivered;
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
    debug_log(fmt::format("[ReplaceSelection] Replacing selection with {} chars", utf8::count(text)));
    return paste_text(services, clock, text);
}

std::expected<void, Error> simulate_paste(os::Services& services, Clock& clock, std::string_view text)
{
    debug_log(fmt::format("[Paste] Simulating paste, text_len={}...", text.size()));
    return paste_text(services, clock, text);
}

}  // namespace tovi::platform
