#pragma once
// The dictation hotkey as the user chooses it: one of six trigger-key presets, or a key combination
// (a key with modifiers, or modifiers alone). Names are the texts the web UI sends and shows.
// Pure values: no state, callable from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovi::hook {

using VirtualKey = std::uint32_t;  // Windows virtual-key code; 0 = none

enum class TriggerKey : std::uint8_t { RightAlt = 0, LeftAlt = 1, BothAlt = 2, RightCtrl = 3, LeftCtrl = 4, Globe = 5 };

enum class HotkeyKey : std::uint8_t {};  // 0..56, see key_name / key_vk
enum class HotkeyModifier : std::uint8_t {
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    LeftShift,
    RightShift,
    Ctrl,
    Alt,
    Shift,
    Meta
};

inline constexpr std::uint8_t combination_kind = 6;

struct HotkeyConfig {
    std::vector<HotkeyModifier> modifiers;  // in the order given; duplicates kept
    std::uint8_t kind = 0;                  // 0..5: the TriggerKey preset; 6: a combination
    std::optional<HotkeyKey> key;           // presets never have one

    bool is_legacy() const { return kind != combination_kind; }
    static HotkeyConfig preset(TriggerKey trigger) { return {{}, static_cast<std::uint8_t>(trigger), std::nullopt}; }
    friend bool operator==(HotkeyConfig const&, HotkeyConfig const&) = default;
};

// Any stored value outside 1..5 reads as RightAlt.
TriggerKey trigger_from_value(std::uint8_t value);
std::string_view trigger_name(TriggerKey trigger);          // "RightAlt"
std::string_view trigger_display_name(TriggerKey trigger);  // "Right Alt"
std::optional<TriggerKey> parse_trigger_name(std::string_view name);
// (primary, secondary) virtual keys; Globe has none on Windows.
std::pair<VirtualKey, VirtualKey> trigger_vks(TriggerKey trigger);

VirtualKey key_vk(HotkeyKey key);
std::string_view key_name(HotkeyKey key);

struct ModifierKeys {
    VirtualKey vk;
    VirtualKey alternate_vk;  // 0 = none; either key counts as the modifier held
    friend bool operator==(ModifierKeys const&, ModifierKeys const&) = default;
};
ModifierKeys modifier_vks(HotkeyModifier modifier);
std::string_view modifier_name(HotkeyModifier modifier);
std::optional<HotkeyModifier> parse_modifier(std::string_view name);
std::vector<HotkeyModifier> parse_modifiers(std::span<std::string const> names);
std::vector<std::string> modifier_names(std::span<HotkeyModifier const> modifiers);

// Never fails: unknown modifier names are dropped; an unknown key name leaves the modifiers alone,
// a lone modifier name as the key gives that modifier alone, anything else matches no key.
HotkeyConfig parse_hotkey_config(std::string_view key, std::span<std::string const> modifiers);

struct HotkeyConfigNames {
    std::string key;
    std::vector<std::string> modifiers;
};
HotkeyConfigNames hotkey_config_names(HotkeyConfig const& config);
// "Right Alt", "Ctrl + Shift + A", "None".
std::string hotkey_display_string(HotkeyConfig const& config);

}  // namespace tovi::hook
