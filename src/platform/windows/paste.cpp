#include "platform/windows/paste.h"

#include "base/utf8.h"
#include "log/debug_log.h"
#include "platform/windows/clipboard_operation.h"
#include "platform/windows/key_injection.h"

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
constexpr std::size_t logged_title_capacity = 256;  // UTF-16 units

// Every modifier the trigger or the user may still hold, both sides of each: with any of them down
// Ctrl+V becomes another chord (Ctrl+Alt+V, Ctrl+Shift+V, Win+Ctrl+V) and the text never arrives.
constexpr std::uint16_t modifier_keys[] = {
    os::vk::control,      os::vk::shift,  // first, as ever: the generic keys
    os::vk::left_control, os::vk::right_control, os::vk::left_shift, os::vk::right_shift, os::vk::left_menu,
    os::vk::right_menu,   os::vk::menu,          os::vk::left_win,   os::vk::right_win,
};

bool is_extended_key(std::uint16_t vk)
{
    return vk == os::vk::right_control || vk == os::vk::right_menu || vk == os::vk::left_win || vk == os::vk::right_win;
}

bool win_key_held(os::Input& input)
{
    return input.async_key_state(os::vk::left_win) < 0 || input.async_key_state(os::vk::right_win) < 0;
}

void release_modifiers_before_paste(os::Input& input)
{
    std::vector<os::KeyInput> keys;
    // A Windows key released with nothing pressed since it went down opens the Start menu; a key
    // that no layout uses, pressed first, keeps it closed.
    if (win_key_held(input)) {
        keys.push_back(key_down(os::vk::unassigned));
        keys.push_back(key_up(os::vk::unassigned));
    }
    for (auto const vk : modifier_keys)
        keys.push_back(key_up(vk, is_extended_key(vk) ? os::keyeventf::extended_key : 0));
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

// NOTE: a Ctrl+V that SendInput inserted only in part gets one fallback, never both the keys again
// and WM_PASTE: each of those alone pastes, so sending both inserted the text twice. When nothing
// could take the paste, that is an error rather than a success.
std::expected<void, Error> send_paste(os::Services& services)
{
    auto const result = send_ctrl_chord(services.input(), services.windows(), os::vk::key_v, os::wm::paste);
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
    case ChordFallback::NoWindow: debug_log("[Paste] Step 6c: No valid target window for WM_PASTE"); break;
    default:
        debug_log(fmt::format("[Paste] Step 6c: WM_PASTE could not be posted to HWND={}", hex(result.window)));
        break;
    }
    return std::unexpected(Error(fmt::format("Failed to paste: Ctrl+V could not be sent (SendInput returned {}, "
                                             "GetLastError={})",
                                             result.sent.inserted, result.sent.last_error)));
}

// Ctrl+V with another modifier down would be another chord: better no keys and an error than a
// text reported as pasted that never arrived.
std::expected<void, Error> send_paste_cleanly(os::Services& services)
{
    if (auto const held = held_modifier(services.input())) {
        debug_log(fmt::format("[Paste] Step 6: key 0x{:02X} is held down, Ctrl+V not sent", *held));
        return std::unexpected(Error("Failed to paste: a modifier key is held down, Ctrl+V was not sent"));
    }
    return send_paste(services);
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

    if (auto const foreground = windows.foreground_window(); foreground != os::no_window)
        (void)windows.set_foreground_window(foreground);

    auto sent = send_paste_cleanly(services);
    if (!sent) {
        // The caller keeps the words (the result window shows them), so the clipboard is the user's
        // again at once: nothing will read the text from it.
        if (!original.empty()) {
            restore_clipboard(clipboard, original);
            debug_log(
                fmt::format("[Paste] FAILED: Ctrl+V not delivered; clipboard restored ({})", original.describe()));
        } else {
            debug_log("[Paste] FAILED: Ctrl+V not delivered");
        }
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
    debug_log(fmt::format("[ReplaceSelection] Replacing selection with {} chars", utf8::count(text)));
    return paste_text(services, clock, text);
}

std::expected<void, Error> simulate_paste(os::Services& services, Clock& clock, std::string_view text)
{
    debug_log(fmt::format("[Paste] Simulating paste, text_len={}...", text.size()));
    return paste_text(services, clock, text);
}

}  // namespace tovi::platform
