#include "focus/focus_check.h"

#include "base/json_values.h"
#include "focus/focus_threads.h"
#include "focus/selection_probe.h"
#include "log/debug_log.h"
#include "platform/windows/foreground.h"
#include "platform/windows/key_injection.h"

#include <array>
#include <condition_variable>
#include <fmt/format.h>
#include <memory>
#include <mutex>

namespace tovi::focus {
namespace {

using platform::hex;

constexpr std::array<std::string_view, 41> control_type_names = {
    "Button", "Calendar", "CheckBox",  "ComboBox",     "Edit",        "Hyperlink", "Image",    "ListItem", "List",
    "Menu",   "MenuBar",  "MenuItem",  "ProgressBar",  "RadioButton", "ScrollBar", "Slider",   "Spinner",  "StatusBar",
    "Tab",    "TabItem",  "Text",      "ToolBar",      "ToolTip",     "Tree",      "TreeItem", "Custom",   "Group",
    "Thumb",  "DataGrid", "DataItem",  "Document",     "SplitButton", "Window",    "Pane",     "Header",   "HeaderItem",
    "Table",  "TitleBar", "Separator", "SemanticZoom", "AppBar"};

constexpr std::array<std::string_view, 6> input_roles = {"input",    "textbox",   "combobox",
                                                         "textarea", "searchbox", "spinbutton"};
constexpr double large_area_ratio = 0.8;

// Where the helper thread hands its facts over. Shared, so a helper that finishes after the check
// gave up still has somewhere to write.
struct Channel {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<FocusProbe> probe;
};

FocusProbe error_probe(std::string text) { return FocusProbe{.error = std::move(text)}; }

std::optional<bool> read_flag(os::ComResult<bool> result)
{
    return result ? std::optional<bool>(*result) : std::nullopt;
}

bool caret_shown(os::WindowSystem& windows)
{
    auto const window = windows.foreground_window();
    if (window == os::no_window)
        return false;
    auto const thread = windows.window_thread_process_id(window).thread;
    if (thread == 0)
        return false;
    auto const info = windows.gui_thread_info(thread);
    if (!info || info->caret_window == os::no_window)
        return false;
    auto const& caret = info->caret;
    if (caret.right - caret.left <= 0 && caret.bottom - caret.top <= 0)
        return false;
    debug_log(fmt::format("[FocusTracker] Caret detected: hwnd={}, rect=({},{},{},{})", hex(info->caret_window),
                          caret.left, caret.top, caret.right, caret.bottom));
    return true;
}

bool ibeam_shown(os::Display& display)
{
    auto const ibeam = display.system_cursor(os::idc::ibeam);
    auto const cursor = display.cursor_info();
    return ibeam != 0 && cursor && cursor->cursor == ibeam && (cursor->flags & os::cursor_showing) != 0;
}

std::optional<double> area_ratio(os::UiaElement& element, os::WindowSystem& windows)
{
    auto const bounds = element.bounding_rectangle();
    if (!bounds)
        return std::nullopt;
    double const element_area = (static_cast<double>(bounds->right) - bounds->left + 1) *
                                (static_cast<double>(bounds->bottom) - bounds->top + 1);
    if (element_area <= 0)
        return std::nullopt;
    auto const window = windows.foreground_window();
    if (window == os::no_window)
        return std::nullopt;
    auto const client = windows.client_rect(window);
    if (!client)
        return std::nullopt;
    double const client_area =
        (static_cast<double>(client->right) - client->left) * (static_cast<double>(client->bottom) - client->top);
    if (client_area <= 0)
        return std::nullopt;
    return element_area / client_area;
}

FocusProbe probe_in_apartment(os::Services& services)
{
    auto automation = services.ui_automation().create_automation();
    if (!automation)
        return error_probe(fmt::format("Failed to create UIAutomation: {}", automation.error().text()));
    auto focused = (*automation)->focused_element();
    if (!focused || !*focused)
        return error_probe(
            fmt::format("Failed to get focused element: {}", focused ? os::ComError{}.text() : focused.error().text()));
    auto& element = **focused;
    FocusProbe probe;
    if (auto type = element.control_type())
        probe.control_type = control_type_name(*type);
    probe.is_enabled = read_flag(element.is_enabled());
    probe.is_keyboard_focusable = read_flag(element.is_keyboard_focusable());
    probe.aria_role = get_aria_property(element, "AriaRole");
    probe.aria_properties = get_aria_property(element, "AriaProperties");
    if (auto pattern = element.value_pattern(); pattern && *pattern)
        probe.is_readonly = read_flag((*pattern)->is_read_only());
    probe.has_caret = caret_shown(services.windows());
    probe.is_ibeam = ibeam_shown(services.display());
    probe.area_ratio = area_ratio(element, services.windows());
    return probe;
}

// The helper thread's facts, or a stand-in with an error after the time limit.
FocusProbe probe_with_limit(os::Services& services, Clock& clock)
{
    auto channel = std::make_shared<Channel>();
    try {
        focus_threads().start([&services, channel] {
            auto probe = probe_focused_element(services);
            std::lock_guard lock(channel->mutex);
            channel->probe = std::move(probe);
            channel->arrived.notify_all();
        });
    } catch (std::exception const& failure) {
        return error_probe(fmt::format("Failed to start the UI Automation check: {}", failure.what()));
    }
    std::unique_lock lock(channel->mutex);
    if (!clock.wait_for(channel->arrived, lock, focus_check_limit, [&] { return channel->probe.has_value(); })) {
        debug_log("[FocusTracker] UIA check timed out (500ms) - allowing paste");
        return error_probe("UI Automation check timed out (500ms)");
    }
    return std::move(*channel->probe);
}

std::string_view flag_text(std::optional<bool> flag, std::string_view absent, std::string_view yes, std::string_view no)
{
    return !flag ? absent : *flag ? yes : no;
}

std::string percent(double ratio) { return fmt::format("{:.1f}%", ratio * 100); }

void log_state(FocusProbe const& probe, std::string_view type)
{
    debug_log(fmt::format("[FocusTracker] Layer 2 state: type={}, {}, {}, {}, {}, {}, area_ratio={}", type,
                          flag_text(probe.is_readonly, "no-ValuePattern", "readonly", "writable"),
                          flag_text(probe.is_enabled, "unknown", "enabled", "disabled"),
                          flag_text(probe.is_keyboard_focusable, "unknown", "focusable", "not-focusable"),
                          flag_text(probe.has_caret, "not-checked", "has-caret", "no-caret"),
                          flag_text(probe.is_ibeam, "not-checked", "I-Beam", "no-I-Beam"),
                          probe.area_ratio ? percent(*probe.area_ratio) : "unknown"));
    debug_log(fmt::format("[FocusTracker] Layer 2 ARIA: role='{}', props='{}'", probe.aria_role.value_or(""),
                          probe.aria_properties.value_or("")));
}

// A rejection's reason, or none for a pass.
std::optional<std::string> judge(FocusProbe const& probe, std::string_view type)
{
    auto reject = [](std::string log_line, std::string reason) {
        debug_log(log_line);
        return std::optional<std::string>(std::move(reason));
    };
    auto pass = [](std::string log_line) {
        debug_log(log_line);
        return std::optional<std::string>();
    };
    if (probe.is_enabled == false)
        return reject(fmt::format("[FocusTracker] Layer 2 REJECT: control disabled, type={}", type),
                      fmt::format("Control is disabled (type={})", type));
    if (probe.is_readonly == false)
        return pass(fmt::format("[FocusTracker] Layer 2 PASSED: ValuePattern.IsReadOnly=false, type={}", type));
    bool const caret = probe.has_caret.value_or(false);
    bool const ibeam = probe.is_ibeam.value_or(false);
    if (probe.is_readonly == true) {
        if (caret)
            return pass(
                fmt::format("[FocusTracker] Layer 2 PASSED: readonly but Caret detected → override, type={}", type));
        if (ibeam)
            return pass(
                fmt::format("[FocusTracker] Layer 2 PASSED: readonly but I-Beam cursor → override, type={}", type));
        return reject(
            fmt::format("[FocusTracker] Layer 2 REJECT: ValuePattern.IsReadOnly=true, no caret, no I-Beam, type={}",
                        type),
            fmt::format("Explicitly readonly (type={}, ValuePattern.IsReadOnly=true)", type));
    }
    if (auto const& role = probe.aria_role) {
        auto const lowered = platform::lower_ascii(*role);
        for (auto const input : input_roles)
            if (lowered == input)
                return pass(
                    fmt::format("[FocusTracker] Layer 2 PASSED: AriaRole='{}' is input type, type={}", *role, type));
    }
    if (caret)
        return pass(fmt::format("[FocusTracker] Layer 2 PASSED: no ValuePattern but Caret detected, type={}", type));
    if (ibeam) {
        double const ratio = probe.area_ratio.value_or(0.0);
        if (ratio < large_area_ratio)
            return pass(
                fmt::format("[FocusTracker] Layer 2 PASSED: I-Beam + area_ratio={} < 80% → likely input field, type={}",
                            percent(ratio), type));
        return reject(fmt::format("[FocusTracker] Layer 2 REJECT: I-Beam but area_ratio={} >= 80%, no Caret → likely "
                                  "static text, type={}",
                                  percent(ratio), type),
                      fmt::format("Large area with no ValuePattern (type={}, area={})", type, percent(ratio)));
    }
    return reject(
        fmt::format("[FocusTracker] Layer 2 REJECT: no ValuePattern, no I-Beam, no Caret → not editable, type={}",
                    type),
        fmt::format("No editable signals (type={}, no ValuePattern, no I-Beam, no Caret)", type));
}

FocusCheckResult allow(FocusCheckResult result)
{
    debug_log("[FocusTracker] All checks PASSED, can_paste=true");
    result.can_paste = true;
    result.details.window_same = true;
    return result;
}

}  // namespace

void log_focus_tracker_initialized()
{
    debug_log("[FocusTracker] Module initialized (2-layer strategy: window + UIA lenient)");
}

FocusCheckResult check_focus_before_paste(os::Services& services, Clock& clock, bool check_ui_automation)
{
    auto const current = services.windows().foreground_window();
    auto const recorded = selection_stores().recorded_foreground_window.load();
    if (current != recorded) {
        debug_log(fmt::format("[FocusTracker] Layer 1 FAILED: window changed (recorded={}, current={})", hex(recorded),
                              hex(current)));
        return FocusCheckResult{.can_paste = false, .reason = "Window changed"};
    }
    debug_log(fmt::format("[FocusTracker] Layer 1 PASSED: window same ({})", hex(current)));
    if (!check_ui_automation) {
        debug_log("[FocusTracker] Layer 2 SKIPPED: disabled by parameter");
        return allow({});
    }
    auto const probe = probe_with_limit(services, clock);
    if (probe.error) {
        debug_log(fmt::format("[FocusTracker] Layer 2 SKIPPED (allow paste): UIA error: {}", *probe.error));
        return allow({});
    }
    auto const type = probe.control_type.value_or("Unknown");
    log_state(probe, type);
    auto reason = judge(probe, type);
    FocusCheckResult result{.can_paste = false,
                            .reason = reason,
                            .control_type = probe.control_type,
                            .details = {.window_same = true,
                                        .is_editable = !reason,
                                        .is_enabled = probe.is_enabled,
                                        .is_keyboard_focusable = probe.is_keyboard_focusable,
                                        .is_readonly = probe.is_readonly}};
    return reason ? result : allow(std::move(result));
}

nlohmann::ordered_json to_json(FocusCheckResult const& result)
{
    nlohmann::ordered_json details;
    details["window_same"] = result.details.window_same;
    details["is_editable"] = json_or_null(result.details.is_editable);
    details["is_enabled"] = json_or_null(result.details.is_enabled);
    details["is_keyboard_focusable"] = json_or_null(result.details.is_keyboard_focusable);
    details["is_readonly"] = json_or_null(result.details.is_readonly);
    nlohmann::ordered_json json;
    json["can_paste"] = result.can_paste;
    json["reason"] = json_or_null(result.reason);
    json["control_type"] = json_or_null(result.control_type);
    json["details"] = std::move(details);
    return json;
}

FocusProbe probe_focused_element(os::Services& services)
{
    auto& com = services.ui_automation();
    auto const initialised = com.co_initialize(os::Apartment::SingleThreaded);
    if (!os::succeeded(initialised))
        return error_probe(fmt::format("Failed to initialize COM: {}", os::ComError{initialised}.text()));
    auto probe = probe_in_apartment(services);  // every COM object is released inside
    com.co_uninitialize();
    return probe;
}

std::optional<std::string> get_aria_property(os::UiaElement& element, std::string_view name)
{
    int const property = name == "AriaRole"         ? os::uia::aria_role_property_id
                         : name == "AriaProperties" ? os::uia::aria_properties_property_id
                                                    : 0;
    if (property == 0)
        return std::nullopt;
    auto value = element.property_value(property);
    if (!value)
        return std::nullopt;
    auto const* text = std::get_if<std::string>(&*value);
    return text && !text->empty() ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::string> control_type_name(int control_type)
{
    int const index = control_type - os::uia::button_control_type_id;
    if (index < 0 || index >= static_cast<int>(control_type_names.size()))
        return std::nullopt;
    return std::string(control_type_names[static_cast<std::size_t>(index)]);
}

}  // namespace tovi::focus
