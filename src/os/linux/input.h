#pragma once
// Synthetic input on X through the XTest extension, on its own connection. A virtual key presses
// the keycode that carries its keysym; a Unicode character is typed through a spare keycode that is
// given the character's keysym for the moment (the least recently used spare is reassigned, so a
// client still reading an earlier character finds it there). Each injected event's extra info is
// noted for the hook. Without a display or XTest nothing is inserted and the result says so.

#include "os/input.h"
#include "os/linux/injected_keys.h"
#include "os/linux/key_mapping.h"
#include "os/linux/no_counterpart.h"
#include "os/linux/x_connection.h"

#include <list>
#include <mutex>
#include <optional>
#include <vector>

namespace tovi::os::lnx {

class Input final : public os::Input {
public:
    explicit Input(InjectedKeys& injected) : m_injected(injected) {}
    ~Input() override;

    SendResult send_input(std::span<KeyInput const> events) override;
    void keybd_event(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags, std::uintptr_t extra_info) override;
    std::int16_t async_key_state(std::uint32_t vk) override;

private:
    struct Remapped {
        KeyCode keycode;
        KeySym keysym;
    };

    _XDisplay* display();  // connects on first use; null without a display or XTest
    std::optional<KeyCode> keycode_for_vk(std::uint32_t vk);
    std::optional<KeyCode> keycode_for_character(char32_t code_point);
    void press(KeyCode keycode, bool down, std::uintptr_t extra_info);

    NoCounterpart m_note{"[OS] No X display with the XTest extension: synthetic keyboard input is not injected"};
    InjectedKeys& m_injected;
    std::mutex m_mutex;
    XConnection m_x;
    bool m_connect_tried = false;
    std::list<Remapped> m_spares;           // keycodes without keysyms, least recently used first
    char16_t m_high_surrogate[2] = {0, 0};  // per direction: key-up, key-down
};

}  // namespace tovi::os::lnx
