#pragma once
// The configured hotkey, kept process-wide: what the commands store and report, and the key
// globals that the keyboard hook reads on every key event. Nothing is saved between runs; the
// main window pushes the user's choice at start.
//
// Writers run on the main thread; the hook thread reads. No function here holds two locks at once,
// and a poisoned lock skips only its own write.

#include "base/guarded.h"
#include "hook/trigger_keys.h"
#include "os/win32.h"

#include <atomic>
#include <vector>

namespace tovi::hook {

struct ComboConfig {
    std::vector<ModifierKeys> modifier_vks;  // one pair per modifier, in order
    VirtualKey trigger_vk = 0;               // 0: modifiers only
    bool legacy_mode = true;                 // a preset is in force; PRIMARY_VK/SECONDARY_VK apply
};

struct HotkeyGlobals {
    std::atomic<TriggerKey> trigger_key{TriggerKey::RightAlt};                        // TRIGGER_KEY
    Guarded<HotkeyConfig> hotkey_config{HotkeyConfig::preset(TriggerKey::RightAlt)};  // HOTKEY_CONFIG
    std::atomic<bool> hotkey_enabled{true};                                           // HOTKEY_ENABLED
    std::atomic<VirtualKey> primary_vk{os::vk::right_menu};                           // PRIMARY_VK
    std::atomic<VirtualKey> secondary_vk{0};                                          // SECONDARY_VK
    Guarded<ComboConfig> combo_config;                                                // COMBO_CONFIG
    Guarded<std::vector<VirtualKey>> pressed_keys;                                    // PRESSED_KEYS
    Guarded<std::vector<VirtualKey>> combo_held_modifiers;                            // COMBO_HELD_MODIFIERS
};

HotkeyGlobals& hotkey_globals();
// Back to the values of a fresh process (tests only).
void reset_hotkey_globals();

void store_trigger_key(TriggerKey trigger);
// A poisoned configuration reads as the RightAlt preset.
HotkeyConfig load_hotkey_config();
void store_hotkey_config(HotkeyConfig config);

// Both tell a running hook which keys it may now swallow.
void set_hotkey_legacy(VirtualKey primary, VirtualKey secondary);
void set_hotkey(HotkeyConfig const& config);

// The keys whose presses the hook procedure may swallow under the keys in force: the preset's
// keys, or every key of the combination (any of them may be the one that completes it).
std::vector<VirtualKey> swallowable_keys();

}  // namespace tovi::hook
