#pragma once
// Command `check_focus_before_paste`: just before a paste, would the text land in a control that
// takes it? Layer 1: is the window recorded at the dictation's start still in the foreground?
// Layer 2 (on request): facts about the focused element, gathered through UI Automation on a helper
// thread and judged leniently; whatever cannot be known within 500 ms allows the paste. Runs on
// the thread that serves synchronous commands and blocks it for at most about 500 ms.

#include "base/clock.h"
#include "os/services.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tovi::focus {

struct FocusProbe {
    std::optional<double> area_ratio = {};  // element area / foreground client area
    std::optional<std::string> control_type = {};
    std::optional<std::string> aria_role = {};
    std::optional<std::string> aria_properties = {};
    std::optional<std::string> error = {};  // the probe could not start; every other field absent
    std::optional<bool> is_enabled = {};
    std::optional<bool> is_keyboard_focusable = {};
    std::optional<bool> is_readonly = {};
    std::optional<bool> has_caret = {};
    std::optional<bool> is_ibeam = {};
};

struct FocusDetails {
    bool window_same = false;
    std::optional<bool> is_editable = {};
    std::optional<bool> is_enabled = {};
    std::optional<bool> is_keyboard_focusable = {};
    std::optional<bool> is_readonly = {};
    friend bool operator==(FocusDetails const&, FocusDetails const&) = default;
};

struct FocusCheckResult {
    bool can_paste = false;
    std::optional<std::string> reason = {};
    std::optional<std::string> control_type = {};
    FocusDetails details = {};
};

inline constexpr auto focus_check_limit = std::chrono::milliseconds(500);

// The start-up line that announces the focus tracker; the set-up calls it once.
void log_focus_tracker_initialized();

// `check_ui_automation` is the argument "checkUiAutomation". Never fails.
FocusCheckResult check_focus_before_paste(os::Services& services, Clock& clock, bool check_ui_automation);
// The answer as the web UI receives it, keys in their fixed order.
nlohmann::ordered_json to_json(FocusCheckResult const& result);

// Runs on the helper thread, in its own COM apartment.
FocusProbe probe_focused_element(os::Services& services);
// "AriaRole" or "AriaProperties": a non-empty text, else none.
std::optional<std::string> get_aria_property(os::UiaElement& element, std::string_view name);
// The standard name of a control type id ("Button" 50000 to "AppBar" 50040), else none.
std::optional<std::string> control_type_name(int control_type);

}  // namespace tovi::focus
