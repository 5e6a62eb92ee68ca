#pragma once
// Synthetic keyboard input through SendInput and keybd_event, and the asynchronous key state.
// Any thread. The events pass through every low-level hook, this program's too, flagged injected
// and carrying their dwExtraInfo.

#include "os/input.h"

namespace tovi::os::win32 {

class Input final : public os::Input {
public:
    SendResult send_input(std::span<KeyInput const> events) override;
    void keybd_event(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags, std::uintptr_t extra_info) override;
    std::int16_t async_key_state(std::uint32_t vk) override;
};

}  // namespace tovi::os::win32
