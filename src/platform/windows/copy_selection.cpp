#include "platform/windows/copy_selection.h"

#include "base/utf8.h"
#include "log/debug_log.h"
#include "platform/windows/clipboard_operation.h"
#include "platform/windows/key_injection.h"
#include "platform/windows/terminals.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <string_view>

namespace tovi::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto settle_wait = 30ms;
constexpr auto first_read_wait = 120ms;
constexpr auto second_read_wait = 80ms;

// Keys below this are mouse buttons; the last virtual-key code is 0xFE.
constexpr std::uint16_t first_keyboard_vk = os::vk::back;
constexpr std::uint16_t last_vk = 0xFE;

bool is_modifier(std::uint16_t vk) { return std::ranges::find(modifier_keys, vk) != std::end(modifier_keys); }

// NOTE: every modifier, both sides, as the paste releases them, and every other key still held:
// the probe runs while the trigger is down, and with X11's keyboard hook the trigger's grab takes
// every key until the trigger goes up, Tovi's own Ctrl+C included. A Right Ctrl trigger or the key
// of a combination (A of Ctrl+Shift+A) is released here for that reason.
void release_held_keys(os::Input& input)
{
    auto keys = modifier_release(input);
    for (std::uint16_t vk = first_keyboard_vk; vk <= last_vk; ++vk)
        if (!is_modifier(vk) && input.async_key_state(vk) < 0)
            keys.push_back(key_up(vk, is_extended_key(vk) ? os::keyeventf::extended_key : 0));
    auto const sent = input.send_input(keys);
    if (sent.inserted == keys.size())
        return;
    debug_log(fmt::format("[Selection] SendInput modifier release returned {}, GetLastError={}. Trying keybd_event "
                          "fallback...",
                          sent.inserted, sent.last_error));
    // SendInput inserts a prefix of the batch: the rest goes out one by one.
    for (std::size_t i = sent.inserted; i < keys.size(); ++i)
        keybd_event(input, keys[i]);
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
    release_held_keys(services.input());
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
