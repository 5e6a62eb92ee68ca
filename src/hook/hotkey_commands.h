#pragma once
// The web UI's commands that read and change the hotkey. They run on the main thread; `emit`
// broadcasts an event to every window (a failed emission is ignored).

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::hook {

using EmitEvent = std::function<void(std::string_view event, nlohmann::ordered_json payload)>;

inline constexpr std::string_view trigger_key_changed_event = "trigger-key-changed";
inline constexpr std::string_view hotkey_config_changed_event = "hotkey-config-changed";

std::string get_trigger_key();
std::string get_trigger_key_display_name();
std::expected<void, std::string> set_trigger_key(std::string const& key, EmitEvent const& emit);
// {"display_name", "is_legacy", "key", "modifiers"}
nlohmann::ordered_json get_hotkey_config();
void set_hotkey_config(std::string const& key, std::vector<std::string> const& modifiers, EmitEvent const& emit);
void set_hotkey_enabled(bool enabled);
bool is_hotkey_enabled();

}  // namespace tovi::hook
