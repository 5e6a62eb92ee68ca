#include "platform/windows/copy_selection.h"

#include "log/debug_log.h"
#include "platform/windows/clipboard_operation.h"
#include "platform/windows/key_injection.h"

#include <array>
#include <fmt/format.h>
#include <string_view>

namespace tovi::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto settle_wait = 30ms;
constexpr auto first_read_wait = 120ms;
constexpr auto second_read_wait = 80ms;

// The classes of console hosts and terminal emulators.
constexpr std::array<std::string_view, 6> console_classes = {
    "ConsoleWindowClass", "CASCADIA_HOSTING_WINDOW_CLASS", "mintty", "PuTTY", "VirtualConsoleClass", "Alacritty"};

// Ctrl, Shift and both Alt keys: the trigger or the user may still hold them, and Ctrl+Alt+C or
// Shift+Ctrl+C would not copy.
void release_modifiers_before_copy(os::Input& input)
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

bool is_console_window(os::WindowSystem& windows, os::WindowHandle window)
{
    if (window == os::no_window)
        return false;
    auto const window_class = windows.class_name(window, os::class_name_capacity);
    for (auto const console : console_classes)
        if (window_class == console)
            return true;
    return false;
}

std::optional<std::string> copy_selection_via_clipboard(os::Services& services, Clock& clock)
{
    // NOTE: a console would take the Ctrl+C as an interrupt of the program running in it.
    if (auto const foreground = services.windows().foreground_window();
        is_console_window(services.windows(), foreground)) {
        debug_log("[Selection] Foreground window is a console, Ctrl+C probe skipped");
        return std::nullopt;
    }
    auto& clipboard = services.clipboard();
    ClipboardOperation operation;
    release_modifiers_before_copy(services.input());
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
