#pragma once
// Helpers shared by the hook procedure, the hook thread and the key injection. Not for other modules.

#include "base/clock.h"
#include "base/guarded.h"
#include "hook/keyboard_hook.h"
#include "os/input.h"

#include <cstdint>

namespace tovi::hook::detail {

inline bool is_alt(VirtualKey vk) { return vk == os::vk::left_menu || vk == os::vk::right_menu; }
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
