#include "os/win32/input.h"

#include <windows.h>

#include <vector>

namespace tovi::os::win32 {

SendResult Input::send_input(std::span<KeyInput const> events)
{
    std::vector<INPUT> inputs(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = events[i].vk;
        inputs[i].ki.wScan = events[i].scan;
        inputs[i].ki.dwFlags = events[i].flags;
        inputs[i].ki.time = events[i].time;
        inputs[i].ki.dwExtraInfo = events[i].extra_info;
    }
    UINT const inserted = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return SendResult{inserted, inserted < inputs.size() ? static_cast<std::uint32_t>(GetLastError()) : 0u};
}

void Input::keybd_event(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags, std::uintptr_t extra_info)
{
    ::keybd_event(vk, scan, flags, extra_info);
}

std::int16_t Input::async_key_state(std::uint32_t vk) { return GetAsyncKeyState(static_cast<int>(vk)); }

}  // namespace tovi::os::win32
