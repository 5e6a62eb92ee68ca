#pragma once
// Synthetic input on Linux: there is no counterpart without a display-server extension, so nothing
// is inserted and every call says so in its result; no key is ever reported down.

#include "os/input.h"
#include "os/linux/no_counterpart.h"

namespace os::lnx {

class Input final : public os::Input {
public:
    SendResult send_input(std::span<KeyInput const> events) override;
    void keybd_event(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags, std::uintptr_t extra_info) override;
    std::int16_t async_key_state(std::uint32_t vk) override;

private:
    NoCounterpart m_note{"[OS] Synthetic keyboard input has no counterpart on Linux: nothing is injected"};
};

}  // namespace os::lnx
