#include "platform/windows/copy_selection.h"

#include "base/utf8.h"
#include "log/debug_log.h"
#include "platform/windows/clipboard_operation.h"
#include "platform/windows/key_injection.h"
#include "platform/windows/terminals.h"

#include <array>
#include <fmt/format.h>
#include <string_view>

namespace tovi::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto settle_wait = 30ms;
constexpr auto first_read_wait = 120ms;
constexpr auto second_read_wait = 80ms;

// Ctrl, Shift and both Alt keys: the trigger or the user may still hold them, and Ctrl+Alt+C or
// Shift+Ctrl+C would not copy.
void release_modifiers(os::Input& input)
{
    std::array const keys = {key_up(os::vk::control), key_up(os::vk::shift),
                             key_up(os::vk::right_menu, os::keyeventf::extended_key), key_up(os::vk::left_menu),
                             key_up(os::vk::menu)};
    auto const sent = input.send_input(keys);
    if (sent.inserted != 0)
        return;
    debug_log(fmt::format("[Selection] SendInput modifier release returned 0, GetLastError={}. Trying keybd_event "
                          "fallback...",
                          sent.last_error));
    for (auto const& key : keys)
        keybd_event(input, key);
    debug_log("[Selection] keybd_event modifier release sent");
}

// NOTE: one fallback only, as for the paste: completing a partly sent chord, or WM_COPY when C never
// went down.
void send_copy(os::Services& services)
{
    auto const result = send_ctrl_chord(services.input(), services.windows(), os::vk::key_c, os::wm::copy);
    if (result.fallback == ChordFallback::None) {
        debug_log("[Selection] SendInput Ctrl+C sent OK");
        return;
    }
    debug_log(fmt::format("[Selection] SendInput for Ctrl+C returned {}, expected {}, GetLastError={}",
                          result.sent.inserted, 4, result.sent.last_error));
    if (result.fallback == ChordFallback::CompletedKeys)
        debug_log("[Selection] C went down; completed the missing key-ups with keybd_event");
    else if (result.fallback == ChordFallback::MessagePosted)
        debug_log(fmt::format("[Selection] WM_COPY posted to HWND={}", hex(result.window)));
}

std::optional<std::string> read_copied(os::Clipboard& clipboard)
{
    auto text = clipboard.read_text();
    if (!text || text->empty())
        return std::nullopt;
    return std::move(*text);
}

}  // namespace

std::optional<std::string> copy_selection_via_clipboard(os::Services& services, Clock& clock)
{
    // NOTE: a terminal would take the Ctrl+C as an interrupt of the program running in it. What it
    // has selected is read where the desktop hands it out without keys (X's primary selection).
    if (auto const foreground = services.windows().foreground_window(); terminal_of(services.windows(), foreground)) {
        auto selected = services.clipboard().read_window_selection(foreground).value_or("");
        debug_log(fmt::format("[Selection] Foreground window is a terminal, Ctrl+C probe skipped; its own selection: "
                              "{} chars",
                              utf8::count(selected)));
        if (selected.empty())
            return std::nullopt;
        return selected;
    }
    auto& clipboard = services.clipboard();
    ClipboardOperation operation;
    release_modifiers(services.input());
    clock.sleep_for(settle_wait);

    auto const original = operation.take_original(clipboard);
    // An old clipboard text must not be taken for the selection.
    (void)clipboard.write_text("");
    clock.sleep_for(settle_wait);

    send_copy(services);

    clock.sleep_for(first_read_wait);
    auto copied = read_copied(clipboard);
    if (!copied) {
        clock.sleep_for(second_read_wait);
        copied = read_copied(clipboard);
    }
    if (!original.empty())
        restore_clipboard(clipboard, original);
    return copied;
}

}  // namespace tovi::platform
