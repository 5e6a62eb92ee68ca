#include "os/linux/input.h"

namespace os::lnx {

SendResult Input::send_input(std::span<KeyInput const>)
{
    m_note.note();
    return SendResult{.inserted = 0, .last_error = ERROR_ACCESS_DENIED};
}

void Input::keybd_event(std::uint8_t, std::uint8_t, std::uint32_t, std::uintptr_t)
{
    m_note.note();
}

std::int16_t Input::async_key_state(std::uint32_t)
{
    return 0;
}

}  // namespace os::lnx
