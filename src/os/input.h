#pragma once
// Synthetic keyboard input (SendInput, keybd_event) and the asynchronous key state. Any thread.
// Injected events pass through the low-level hook like real ones, flagged LLKHF_INJECTED and
// carrying their extra info, before they reach the application with the foreground.

#include "os/win32.h"

#include <cstdint>
#include <span>

namespace tovi::os {

// KEYBDINPUT. With KEYEVENTF_UNICODE, vk is 0 and scan holds one UTF-16 code unit to type.
struct KeyInput {
    std::uint16_t vk = 0;
    std::uint16_t scan = 0;
    std::uint32_t flags = 0;  // KEYEVENTF_*
    std::uint32_t time = 0;
    std::uintptr_t extra_info = 0;
    friend bool operator==(KeyInput const&, KeyInput const&) = default;
};

// What SendInput returned and, when it inserted fewer events than asked, GetLastError.
struct SendResult {
    std::uint32_t inserted = 0;
    std::uint32_t last_error = win32_error::success;
};

class Input {
public:
    virtual ~Input() = default;
    // Inserts the events into the input stream together, uninterrupted by other input.
    virtual SendResult send_input(std::span<KeyInput const> events) = 0;
    // The legacy single-event call; it reports nothing.
    virtual void keybd_event(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags, std::uintptr_t extra_info) = 0;
    // GetAsyncKeyState: negative while the key is down.
    virtual std::int16_t async_key_state(std::uint32_t vk) = 0;
};

}  // namespace tovi::os
