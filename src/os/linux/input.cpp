#include "os/linux/input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>

namespace tovi::os::lnx {
namespace {

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The side-specific keys a generic modifier stands for when its state is asked.
std::array<std::uint32_t, 2> sides_of(std::uint32_t vk)
{
    switch (vk) {
    case vk::shift: return {vk::left_shift, vk::right_shift};
    case vk::control: return {vk::left_control, vk::right_control};
    case vk::menu: return {vk::left_menu, vk::right_menu};
    default: return {vk, vk};
    }
}

}  // namespace

Input::~Input()
{
    if (!m_x)
        return;
    for (auto const& spare : m_spares) {
        if (spare.keysym == NoSymbol)
            continue;
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(m_x.get(), spare.keycode, 2, none, 1);
    }
    XSync(m_x.get(), False);
}

::Display* Input::display()
{
    if (!m_connect_tried) {
        m_connect_tried = true;
        m_x = open_x_connection();
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (m_x && !XTestQueryExtension(m_x.get(), &event_base, &error_base, &major, &minor))
            m_x.reset();
        if (m_x) {
            int first = 0, last = 0, per_keycode = 0;
            XDisplayKeycodes(m_x.get(), &first, &last);
            KeySym* map = XGetKeyboardMapping(m_x.get(), static_cast<KeyCode>(first), last - first + 1, &per_keycode);
            for (int keycode = first; map != nullptr && keycode <= last; ++keycode) {
                KeySym const* syms = map + (keycode - first) * per_keycode;
                if (std::all_of(syms, syms + per_keycode, [](KeySym s) { return s == NoSymbol; }))
                    m_spares.push_back({static_cast<KeyCode>(keycode), NoSymbol});
            }
            if (map != nullptr)
                XFree(map);
        }
    }
    if (!m_x)
        m_note.note();
    return m_x.get();
}

std::optional<KeyCode> Input::keycode_for_vk(std::uint32_t vk)
{
    for (auto const keysym : keysyms_for_vk(vk)) {
        if (KeyCode const keycode = XKeysymToKeycode(m_x.get(), keysym); keycode != 0)
            return keycode;
    }
    return std::nullopt;
}

std::optional<KeyCode> Input::keycode_for_character(char32_t code_point)
{
    if (m_spares.empty())
        return std::nullopt;
    KeySym const keysym = keysym_for_code_point(code_point);
    auto found = std::ranges::find(m_spares, keysym, &Remapped::keysym);
    if (found == m_spares.end()) {
        found = m_spares.begin();
        found->keysym = keysym;
        KeySym both_levels[2] = {keysym, keysym};
        XChangeKeyboardMapping(m_x.get(), found->keycode, 2, both_levels, 1);
        XSync(m_x.get(), False);
    }
    m_spares.splice(m_spares.end(), m_spares, found);
    return m_spares.back().keycode;
}

void Input::press(KeyCode keycode, bool down, std::uintptr_t extra_info)
{
    m_injected.note(keycode, down, extra_info);
    XTestFakeKeyEvent(m_x.get(), keycode, down ? True : False, CurrentTime);
}

SendResult Input::send_input(std::span<KeyInput const> events)
{
    std::lock_guard lock(m_mutex);
    if (display() == nullptr)
        return SendResult{.inserted = 0, .last_error = win32_error::access_denied};
    for (auto const& event : events) {
        bool const down = (event.flags & keyeventf::key_up) == 0;
        std::optional<KeyCode> keycode;
        if ((event.flags & keyeventf::unicode) != 0) {
            auto const unit = static_cast<char16_t>(event.scan);
            char16_t& high = m_high_surrogate[down ? 1 : 0];
            if (is_high_surrogate(unit)) {
                high = unit;
                continue;
            }
            char32_t code_point = unit;
            if (is_low_surrogate(unit) && high != 0)
                code_point = 0x10000 + ((char32_t{high} - 0xD800) << 10) + (unit - 0xDC00);
            high = 0;
            keycode = keycode_for_character(code_point);
        } else {
            keycode = keycode_for_vk(event.vk);
        }
        // A key X has no keycode for is still inserted, as Windows inserts any virtual key; it
        // simply reaches nobody.
        if (keycode)
            press(*keycode, down, event.extra_info);
    }
    XSync(m_x.get(), False);
    return SendResult{.inserted = static_cast<std::uint32_t>(events.size()), .last_error = win32_error::success};
}

void Input::keybd_event(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags, std::uintptr_t extra_info)
{
    KeyInput const event{.vk = vk, .scan = scan, .flags = flags, .extra_info = extra_info};
    send_input(std::span(&event, 1));
}

std::int16_t Input::async_key_state(std::uint32_t vk)
{
    std::lock_guard lock(m_mutex);
    if (display() == nullptr)
        return 0;
    char keys[32] = {};
    XQueryKeymap(m_x.get(), keys);
    for (auto const side : sides_of(vk)) {
        auto const keycode = keycode_for_vk(side);
        if (keycode && (keys[*keycode / 8] & (1 << (*keycode % 8))) != 0)
            return static_cast<std::int16_t>(0x8000);
    }
    return 0;
}

}  // namespace tovi::os::lnx
