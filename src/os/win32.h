#pragma once
// The Windows vocabulary that every os service speaks: handles, ids, rectangles, virtual-key codes,
// message numbers, hook and injection flags and HRESULT failures, with Windows' own values, so that
// a Windows backend passes them straight through.

#include <cstdint>
#include <cstdio>
#include <string>

namespace tovi::os {

enum class WindowHandle : std::uintptr_t {};  // HWND; WindowHandle{} is the null window
using ProcessId = std::uint32_t;              // 0 = none
using ThreadId = std::uint32_t;               // 0 = none
using CursorHandle = std::uintptr_t;          // HCURSOR; 0 = none

inline constexpr WindowHandle no_window{};
inline std::uintptr_t raw(WindowHandle window) { return static_cast<std::uintptr_t>(window); }

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(Point const&, Point const&) = default;
};

// Edges as Windows stores them: right and bottom lie just outside the rectangle.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(Rect const&, Rect const&) = default;
};

// Virtual-key codes.
namespace vk {
inline constexpr std::uint32_t back = 0x08, tab = 0x09, enter = 0x0D, shift = 0x10, control = 0x11, menu = 0x12,
                               escape = 0x1B, space = 0x20, insert = 0x2D, key_a = 0x41, key_c = 0x43, key_v = 0x56,
                               left_win = 0x5B, right_win = 0x5C, f10 = 0x79, left_shift = 0xA0, right_shift = 0xA1,
                               left_control = 0xA2, right_control = 0xA3, left_menu = 0xA4, right_menu = 0xA5,
                               unassigned = 0xE8;
}  // namespace vk

// Window messages and their parameters. Each Windows name lives here in lower case inside a namespace
// named after its prefix (WM_PASTE is wm::paste), because <windows.h> defines the originals as macros
// and a Windows backend includes both.
namespace wm {
inline constexpr std::uint32_t key_down = 0x0100, key_up = 0x0101, character = 0x0102, sys_key_down = 0x0104,
                               sys_key_up = 0x0105, sys_command = 0x0112, quit = 0x0012, copy = 0x0301, paste = 0x0302,
                               close = 0x0010;
}  // namespace wm
namespace sc {
inline constexpr std::uintptr_t key_menu = 0xF100, close = 0xF060, minimize = 0xF020;
}  // namespace sc

// Flags of a low-level keyboard hook event (KBDLLHOOKSTRUCT::flags).
namespace llkhf {
inline constexpr std::uint32_t extended = 0x01, lower_il_injected = 0x02, injected = 0x10, alt_down = 0x20, up = 0x80;
}  // namespace llkhf

// Flags of an injected key (KEYBDINPUT::dwFlags).
namespace keyeventf {
inline constexpr std::uint32_t extended_key = 0x0001, key_up = 0x0002, unicode = 0x0004;
}  // namespace keyeventf

// Window styles, reached through GetWindowLongPtr/SetWindowLongPtr.
namespace gwl {
inline constexpr int ex_style = -20;
}  // namespace gwl
namespace ws_ex {
inline constexpr std::intptr_t no_activate = 0x08000000;
}  // namespace ws_ex

// System cursors (LoadCursor) and cursor state (CURSORINFO::flags).
namespace idc {
inline constexpr std::uint32_t arrow = 32512, ibeam = 32513;
}  // namespace idc
inline constexpr std::uint32_t cursor_showing = 0x1;

// Win32 error codes (GetLastError).
namespace win32_error {
inline constexpr std::uint32_t success = 0, access_denied = 5, invalid_window_handle = 1400, invalid_thread_id = 1444,
                               hook_needs_hmod = 1428;
}  // namespace win32_error

// COM results. Negative values are failures.
using HResult = std::int32_t;
namespace hr {
inline constexpr HResult s_ok = 0, s_false = 1;
inline constexpr HResult e_fail = static_cast<HResult>(0x80004005), e_no_interface = static_cast<HResult>(0x80004002),
                         e_access_denied = static_cast<HResult>(0x80070005),
                         rpc_e_changed_mode = static_cast<HResult>(0x80010106),
                         co_e_not_initialized = static_cast<HResult>(0x800401F0),
                         uia_e_element_not_available = static_cast<HResult>(0x80040201),
                         rpc_e_disconnected = static_cast<HResult>(0x80010108);
}  // namespace hr
inline bool succeeded(HResult result) { return result >= 0; }

// A failed COM call: the code and the system's text for it.
struct ComError {
    HResult code = hr::e_fail;
    // The system's message followed by the code, e.g. "Unspecified error (0x80004005)".
    std::string text() const
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<std::uint32_t>(code));
        return std::string(system_message()) + " (" + hex + ")";
    }
    char const* system_message() const
    {
        switch (code) {
        case hr::e_fail: return "Unspecified error";
        case hr::e_no_interface: return "No such interface supported";
        case hr::e_access_denied: return "Access is denied.";
        case hr::rpc_e_changed_mode: return "Cannot change thread mode after it is set.";
        case hr::co_e_not_initialized: return "CoInitialize has not been called.";
        case hr::uia_e_element_not_available: return "The element is not available.";
        case hr::rpc_e_disconnected: return "The object invoked has disconnected from its clients.";
        default: return "Unknown error";
        }
    }
    friend bool operator==(ComError const&, ComError const&) = default;
};

}  // namespace tovi::os
