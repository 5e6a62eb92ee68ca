#pragma once
// The Windows vocabulary that every os service speaks: handles, ids, rectangles, virtual-key codes,
// message numbers, hook and injection flags and HRESULT failures, with Windows' own values, so that
// a Windows backend passes them straight through.

#include <cstdint>
#include <cstdio>
#include <string>

namespace os {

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
                               escape = 0x1B, space = 0x20, key_a = 0x41, key_c = 0x43, key_v = 0x56, left_win = 0x5B,
                               right_win = 0x5C, f10 = 0x79, left_shift = 0xA0, right_shift = 0xA1, left_control = 0xA2,
                               right_control = 0xA3, left_menu = 0xA4, right_menu = 0xA5, unassigned = 0xE8;
}  // namespace vk

// Window messages and their parameters.
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
                               WM_SYSKEYUP = 0x0105, WM_SYSCOMMAND = 0x0112, WM_QUIT = 0x0012, WM_COPY = 0x0301,
                               WM_PASTE = 0x0302, WM_CLOSE = 0x0010;
inline constexpr std::uintptr_t SC_KEYMENU = 0xF100, SC_CLOSE = 0xF060, SC_MINIMIZE = 0xF020;

// Flags of a low-level keyboard hook event (KBDLLHOOKSTRUCT::flags).
inline constexpr std::uint32_t LLKHF_EXTENDED = 0x01, LLKHF_LOWER_IL_INJECTED = 0x02, LLKHF_INJECTED = 0x10,
                               LLKHF_ALTDOWN = 0x20, LLKHF_UP = 0x80;

// Flags of an injected key (KEYBDINPUT::dwFlags).
inline constexpr std::uint32_t KEYEVENTF_EXTENDEDKEY = 0x0001, KEYEVENTF_KEYUP = 0x0002, KEYEVENTF_UNICODE = 0x0004;

// Window styles, reached through GetWindowLongPtr/SetWindowLongPtr.
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr std::intptr_t WS_EX_NOACTIVATE = 0x08000000;

// System cursors (LoadCursor) and cursor state (CURSORINFO::flags).
inline constexpr std::uint32_t IDC_ARROW = 32512, IDC_IBEAM = 32513;
inline constexpr std::uint32_t CURSOR_SHOWING = 0x1;

// Win32 error codes (GetLastError).
inline constexpr std::uint32_t ERROR_SUCCESS = 0, ERROR_ACCESS_DENIED = 5, ERROR_INVALID_WINDOW_HANDLE = 1400,
                               ERROR_INVALID_THREAD_ID = 1444, ERROR_HOOK_NEEDS_HMOD = 1428;

// COM results. Negative values are failures.
using HResult = std::int32_t;
inline constexpr HResult S_OK = 0, S_FALSE = 1;
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005), E_NOINTERFACE = static_cast<HResult>(0x80004002),
                         E_ACCESSDENIED = static_cast<HResult>(0x80070005),
                         RPC_E_CHANGED_MODE = static_cast<HResult>(0x80010106),
                         CO_E_NOTINITIALIZED = static_cast<HResult>(0x800401F0),
                         UIA_E_ELEMENTNOTAVAILABLE = static_cast<HResult>(0x80040201),
                         RPC_E_DISCONNECTED = static_cast<HResult>(0x80010108);
inline bool succeeded(HResult result) { return result >= 0; }

// A failed COM call: the code and the system's text for it.
struct ComError {
    HResult code = E_FAIL;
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
        case E_FAIL: return "Unspecified error";
        case E_NOINTERFACE: return "No such interface supported";
        case E_ACCESSDENIED: return "Access is denied.";
        case RPC_E_CHANGED_MODE: return "Cannot change thread mode after it is set.";
        case CO_E_NOTINITIALIZED: return "CoInitialize has not been called.";
        case UIA_E_ELEMENTNOTAVAILABLE: return "The element is not available.";
        case RPC_E_DISCONNECTED: return "The object invoked has disconnected from its clients.";
        default: return "Unknown error";
        }
    }
    friend bool operator==(ComError const&, ComError const&) = default;
};

}  // namespace os
