#pragma once
// Helpers shared by the hook procedure, the hook thread and the key injection. Not for other modules.

#include "base/clock.h"
#include "base/guarded.h"
#include "hook/keyboard_hook.h"
#include "os/input.h"

#include <cstdint>

namespace tovi::hook::detail {

inline constexpr VirtualKey vk_control = 17, vk_left_alt = 164, vk_right_alt = 165, vk_right_ctrl = 163,
                            vk_right_win = 92;

inline bool is_alt(VirtualKey vk) { return vk == vk_left_alt || vk == vk_right_alt; }
// Microseconds on the steady clock, never 0 (0 means "no press").
std::int64_t now_us(Clock& clock);
// A key input carrying the marker that makes the hook pass it.
os::KeyInput marked(VirtualKey vk, std::uint32_t flags);
void reset_press(HookGlobals& globals);
void empty_key_lists();
// Tells the running hook, if any, the keys it may swallow now (swallowable_keys).
void update_swallowable_keys();

template <class T, class Write>
void unless_poisoned(Guarded<T>& guarded, Write&& write)
{
    if (auto locked = guarded.lock())
        write(**locked);
}

}  // namespace tovi::hook::detail
