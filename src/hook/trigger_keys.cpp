#include "hook/trigger_keys.h"

#include "os/win32.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>

namespace tovi::hook {
namespace {

struct TriggerRow {
    std::string_view name, display_name;
    VirtualKey primary, secondary;
};

constexpr std::array<TriggerRow, 6> trigger_rows{{
    {"RightAlt", "Right Alt", os::vk::right_menu, 0},
    {"LeftAlt", "Left Alt", os::vk::left_menu, 0},
    {"BothAlt", "Alt (Both)", os::vk::left_menu, os::vk::right_menu},
    {"RightCtrl", "Right Ctrl", os::vk::right_control, 0},
    {"LeftCtrl", "Left Ctrl", os::vk::left_control, 0},
    {"Globe", "Fn", 0, 0},  // no such key on Windows: never fires
}};

struct KeyRow {
    std::string_view name;
    VirtualKey vk;
};

constexpr std::size_t key_count = 57;

constexpr std::array<KeyRow, key_count> make_key_rows()
{
    std::array<KeyRow, key_count> rows{{
        {"Space", 32},
        {"Tab", 9},
        {"`", 192},
        {"\\", 220},
        {";", 186},
        {"'", 222},
        {",", 188},
        {".", 190},
        {"/", 191},
    }};
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::string_view digits = "0123456789";
    constexpr std::array<std::string_view, 12> function_keys{"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                             "F7", "F8", "F9", "F10", "F11", "F12"};
    for (std::size_t i = 0; i < letters.size(); ++i)
        rows[9 + i] = {letters.substr(i, 1), static_cast<VirtualKey>(65 + i)};
    for (std::size_t i = 0; i < digits.size(); ++i)
        rows[35 + i] = {digits.substr(i, 1), static_cast<VirtualKey>(48 + i)};
    for (std::size_t i = 0; i < function_keys.size(); ++i)
        rows[45 + i] = {function_keys[i], static_cast<VirtualKey>(112 + i)};  // VK_F1..VK_F12
    return rows;
}

constexpr auto key_rows = make_key_rows();

struct KeyWord {
    std::string_view word;
    std::uint8_t key;  // HotkeyKey value
};

constexpr std::array<KeyWord, 9> key_words{{
    {"Tab", 1},
    {"Space", 0},
    {"Quote", 5},
    {"Comma", 6},
    {"Slash", 8},
    {"Period", 7},
    {"Backquote", 2},
    {"Backslash", 3},
    {"Semicolon", 4},
}};

struct ModifierRow {
    std::string_view name;
    ModifierKeys keys;
};

constexpr std::array<ModifierRow, 10> modifier_rows{{
    {"Left Ctrl", {os::vk::left_control, 0}},
    {"Right Ctrl", {os::vk::right_control, 0}},
    {"Left Alt", {os::vk::left_menu, 0}},
    {"Right Alt", {os::vk::right_menu, 0}},
    {"Left Shift", {os::vk::left_shift, 0}},
    {"Right Shift", {os::vk::right_shift, 0}},
    {"Ctrl", {os::vk::left_control, os::vk::right_control}},
    {"Alt", {os::vk::left_menu, os::vk::right_menu}},
    {"Shift", {os::vk::left_shift, os::vk::right_shift}},
    {"Meta", {os::vk::left_win, os::vk::right_win}},
}};

// The five names that select a preset when no modifiers come with them. "Alt (Both)" and "Fn" are
// display names only.
constexpr std::array<std::pair<std::string_view, TriggerKey>, 5> preset_names{{
    {"Right Alt", TriggerKey::RightAlt},
    {"Left Alt", TriggerKey::LeftAlt},
    {"Right Ctrl", TriggerKey::RightCtrl},
    {"Left Ctrl", TriggerKey::LeftCtrl},
    {"Globe", TriggerKey::Globe},
}};

// Keys by the character or F-key name they show ("A", "`", "F5"), then by word ("Backquote").
// Space and Tab (the first two rows) are only known by word.
std::optional<HotkeyKey> parse_key(std::string_view name)
{
    for (std::size_t i = 2; i < key_rows.size(); ++i)
        if (key_rows[i].name == name)
            return HotkeyKey(i);
    for (auto const& word : key_words)
        if (word.word == name)
            return HotkeyKey(word.key);
    return std::nullopt;
}

TriggerRow const& row(TriggerKey trigger)
{
    return trigger_rows[static_cast<std::size_t>(trigger_from_value(static_cast<std::uint8_t>(trigger)))];
}

}  // namespace

TriggerKey trigger_from_value(std::uint8_t value)
{
    return value >= 1 && value <= 5 ? TriggerKey(value) : TriggerKey::RightAlt;
}

std::string_view trigger_name(TriggerKey trigger) { return row(trigger).name; }
std::string_view trigger_display_name(TriggerKey trigger) { return row(trigger).display_name; }
std::pair<VirtualKey, VirtualKey> trigger_vks(TriggerKey trigger)
{
    return {row(trigger).primary, row(trigger).secondary};
}

std::optional<TriggerKey> parse_trigger_name(std::string_view name)
{
    for (std::size_t i = 0; i < trigger_rows.size(); ++i)
        if (trigger_rows[i].name == name)
            return TriggerKey(i);
    return std::nullopt;
}

VirtualKey key_vk(HotkeyKey key) { return key_rows.at(static_cast<std::size_t>(key)).vk; }
std::string_view key_name(HotkeyKey key) { return key_rows.at(static_cast<std::size_t>(key)).name; }

ModifierKeys modifier_vks(HotkeyModifier modifier) { return modifier_rows.at(static_cast<std::size_t>(modifier)).keys; }
std::string_view modifier_name(HotkeyModifier modifier)
{
    return modifier_rows.at(static_cast<std::size_t>(modifier)).name;
}

std::optional<HotkeyModifier> parse_modifier(std::string_view name)
{
    for (std::size_t i = 0; i < modifier_rows.size(); ++i)
        if (modifier_rows[i].name == name)
            return HotkeyModifier(i);
    return std::nullopt;
}

std::vector<HotkeyModifier> parse_modifiers(std::span<std::string const> names)
{
    std::vector<HotkeyModifier> modifiers;
    for (auto const& name : names)
        if (auto modifier = parse_modifier(name))
            modifiers.push_back(*modifier);
    return modifiers;
}

std::vector<std::string> modifier_names(std::span<HotkeyModifier const> modifiers)
{
    std::vector<std::string> names;
    for (auto modifier : modifiers)
        names.emplace_back(modifier_name(modifier));
    return names;
}

HotkeyConfig parse_hotkey_config(std::string_view key, std::span<std::string const> modifier_list)
{
    if (modifier_list.empty())
        for (auto const& [name, trigger] : preset_names)
            if (name == key)
                return HotkeyConfig::preset(trigger);

    auto modifiers = parse_modifiers(modifier_list);
    if (key.empty())
        return {std::move(modifiers), combination_kind, std::nullopt};
    if (auto parsed = parse_key(key))
        return {std::move(modifiers), combination_kind, parsed};
    if (modifiers.empty())
        if (auto lone = parse_modifier(key))
            modifiers.push_back(*lone);
    return {std::move(modifiers), combination_kind, std::nullopt};
}

HotkeyConfigNames hotkey_config_names(HotkeyConfig const& config)
{
    if (config.is_legacy())
        return {std::string(trigger_display_name(trigger_from_value(config.kind))), {}};
    return {config.key ? std::string(key_name(*config.key)) : std::string(), modifier_names(config.modifiers)};
}

std::string hotkey_display_string(HotkeyConfig const& config)
{
    if (config.is_legacy())
        return std::string(trigger_display_name(trigger_from_value(config.kind)));
    auto parts = modifier_names(config.modifiers);
    if (config.key)
        parts.emplace_back(key_name(*config.key));
    if (parts.empty())
        return "None";
    return fmt::format("{}", fmt::join(parts, " + "));
}

}  // namespace tovi::hook
