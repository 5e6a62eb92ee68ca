#include "hook/hotkey_state.h"

#include "hook/hook_internals.h"
#include "log/debug_log.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace tovi::hook {
namespace {

constexpr std::size_t key_list_room = 4;

template <class T, class Write>
void write_unless_poisoned(Guarded<T>& guarded, Write&& write)
{
    if (auto locked = guarded.lock())
        write(**locked);
}

void empty_key_lists(HotkeyGlobals& globals)
{
    write_unless_poisoned(globals.pressed_keys, [](auto& keys) { keys.clear(); });
    write_unless_poisoned(globals.combo_held_modifiers, [](auto& keys) { keys.clear(); });
}

}  // namespace

HotkeyGlobals& hotkey_globals()
{
    static HotkeyGlobals* globals = [] {
        auto* created = new HotkeyGlobals;  // lives for the process: the hook may read it during exit
        (*created->pressed_keys.lock())->reserve(key_list_room);
        (*created->combo_held_modifiers.lock())->reserve(key_list_room);
        return created;
    }();
    return *globals;
}

void reset_hotkey_globals()
{
    auto& globals = hotkey_globals();
    for (auto* guarded : {&globals.pressed_keys, &globals.combo_held_modifiers})
        guarded->clear_poison();
    globals.hotkey_config.clear_poison();
    globals.combo_config.clear_poison();
    globals.trigger_key = TriggerKey::RightAlt;
    **globals.hotkey_config.lock() = HotkeyConfig::preset(TriggerKey::RightAlt);
    globals.hotkey_enabled = true;
    globals.primary_vk = os::vk::right_menu;
    globals.secondary_vk = 0;
    **globals.combo_config.lock() = ComboConfig{};
    empty_key_lists(globals);
}

void store_trigger_key(TriggerKey trigger)
{
    auto& globals = hotkey_globals();
    globals.trigger_key = trigger;
    write_unless_poisoned(globals.hotkey_config, [&](auto& config) { config = HotkeyConfig::preset(trigger); });
}

HotkeyConfig load_hotkey_config()
{
    auto config = hotkey_globals().hotkey_config.lock();
    return config ? **config : HotkeyConfig::preset(TriggerKey::RightAlt);
}

void store_hotkey_config(HotkeyConfig config)
{
    auto& globals = hotkey_globals();
    if (config.is_legacy())
        globals.trigger_key = trigger_from_value(config.kind);
    write_unless_poisoned(globals.hotkey_config, [&](auto& stored) { stored = std::move(config); });
}

void set_hotkey_legacy(VirtualKey primary, VirtualKey secondary)
{
    debug_log(
        fmt::format("[HookWindows] Setting hotkey (legacy): primary=0x{:X}, secondary=0x{:X}", primary, secondary));
    auto& globals = hotkey_globals();
    globals.primary_vk = primary;
    globals.secondary_vk = secondary;
    write_unless_poisoned(globals.combo_config, [](ComboConfig& combo) {
        combo.modifier_vks.clear();
        combo.trigger_vk = 0;
        combo.legacy_mode = true;
    });
    detail::update_swallowable_keys();
}

void set_hotkey(HotkeyConfig const& config)
{
    if (config.is_legacy()) {
        auto const [primary, secondary] = trigger_vks(trigger_from_value(config.kind));
        set_hotkey_legacy(primary, secondary);
        return;
    }
    VirtualKey const trigger_vk = config.key ? key_vk(*config.key) : 0;
    std::vector<ModifierKeys> pairs;
    std::vector<std::string> shown;
    for (auto modifier : config.modifiers) {
        pairs.push_back(modifier_vks(modifier));
        shown.push_back(fmt::format("({}, {})", pairs.back().vk, pairs.back().alternate_vk));
    }
    debug_log(fmt::format("[HookWindows] Setting hotkey combo: trigger_vk=0x{:X}, modifier_vks=[{}], display={}",
                          trigger_vk, fmt::join(shown, ", "), hotkey_display_string(config)));

    auto& globals = hotkey_globals();
    globals.primary_vk = 0;
    globals.secondary_vk = 0;
    write_unless_poisoned(globals.combo_config, [&](ComboConfig& combo) {
        combo.modifier_vks = std::move(pairs);
        combo.trigger_vk = trigger_vk;
        combo.legacy_mode = false;
    });
    empty_key_lists(globals);
    detail::update_swallowable_keys();
}

std::vector<VirtualKey> swallowable_keys()
{
    auto& globals = hotkey_globals();
    std::vector<VirtualKey> keys;
    auto const add = [&](VirtualKey vk) {
        if (vk != 0 && std::ranges::find(keys, vk) == keys.end())
            keys.push_back(vk);
    };
    auto const combo = globals.combo_config.lock();
    if (combo && !(*combo)->legacy_mode) {
        for (auto const& pair : (*combo)->modifier_vks) {
            add(pair.vk);
            add(pair.alternate_vk);
        }
        add((*combo)->trigger_vk);
    } else {  // NOTE: as the hook procedure, a poisoned combination reads as a preset
        add(globals.primary_vk);
        add(globals.secondary_vk);
    }
    return keys;
}

}  // namespace tovi::hook
