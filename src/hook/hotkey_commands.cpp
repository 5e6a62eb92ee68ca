#include "hook/hotkey_commands.h"

#include "hook/hotkey_state.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi::hook {
namespace {

nlohmann::ordered_json names_payload(HotkeyConfigNames const& names)
{
    return {{"key", names.key}, {"modifiers", names.modifiers}};
}

}  // namespace

std::string get_trigger_key() { return std::string(trigger_name(hotkey_globals().trigger_key)); }

std::string get_trigger_key_display_name() { return std::string(trigger_display_name(hotkey_globals().trigger_key)); }

std::expected<void, std::string> set_trigger_key(std::string const& key, EmitEvent const& emit)
{
    auto const trigger = parse_trigger_name(key);
    if (!trigger)
        return std::unexpected(fmt::format(
            "Invalid trigger key: {}. Valid values: RightAlt, LeftAlt, BothAlt, RightCtrl, LeftCtrl, Globe", key));
    debug_log(fmt::format("[Hotkey] Setting trigger key to: {}", trigger_display_name(*trigger)));
    store_trigger_key(*trigger);
    auto const [primary, secondary] = trigger_vks(*trigger);
    set_hotkey_legacy(primary, secondary);
    emit(trigger_key_changed_event, key);
    return {};
}

nlohmann::ordered_json get_hotkey_config()
{
    auto const config = load_hotkey_config();
    auto const names = hotkey_config_names(config);
    return {{"display_name", hotkey_display_string(config)},
            {"is_legacy", config.is_legacy()},
            {"key", names.key},
            {"modifiers", names.modifiers}};
}

void set_hotkey_config(std::string const& key, std::vector<std::string> const& modifiers, EmitEvent const& emit)
{
    auto const config = parse_hotkey_config(key, modifiers);
    debug_log(fmt::format("[Hotkey] Setting hotkey config: {} (is_legacy={}, is_combo={})",
                          hotkey_display_string(config), config.is_legacy(), !config.is_legacy()));
    store_hotkey_config(config);
    set_hotkey(config);
    emit(hotkey_config_changed_event, names_payload(hotkey_config_names(config)));
    if (config.is_legacy())
        emit(trigger_key_changed_event, trigger_name(trigger_from_value(config.kind)));
}

void set_hotkey_enabled(bool enabled)
{
    debug_log(fmt::format("[Hotkey] Setting enabled: {}", enabled));
    hotkey_globals().hotkey_enabled = enabled;
}

bool is_hotkey_enabled() { return hotkey_globals().hotkey_enabled; }

}  // namespace tovi::hook
