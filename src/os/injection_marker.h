#pragma once
// The dwExtraInfo value of every key event this program injects. The keyboard hook passes events
// that carry it, so the program's own keys (a re-injected tap, Ctrl+V, Ctrl+C, typed text) never
// reach the hotkey logic. Any non-zero value works as long as both sides use this one.

#include <cstdint>

namespace tovi::os {

inline constexpr std::uintptr_t INJECTION_MARKER = 0x544F5649;  // "TOVI"

}  // namespace tovi::os
