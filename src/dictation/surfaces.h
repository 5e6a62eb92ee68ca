#pragma once
// What a dictation shows the user, and the events it sends the pages: the shell implements these
// with its windows (the toast, the result window, the login prompt, the feature tip). Any thread
// may call them; none waits for the main thread.

#include "dictation/result_content.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tovi::dictation {

inline constexpr std::string_view toast_status_event = "toast-status";

namespace toast_status {
inline constexpr std::string_view recording = "recording";
inline constexpr std::string_view recording_handsfree = "recording-handsfree";
inline constexpr std::string_view processing = "processing";
inline constexpr std::string_view hidden = "hidden";
inline constexpr std::string_view login_dots = "login-dots";
}  // namespace toast_status

class Surfaces {
public:
    virtual ~Surfaces() = default;

    // An event to every window's page.
    virtual void emit(std::string_view event, nlohmann::ordered_json payload = nullptr) = 0;

    virtual void show_toast(std::string_view status) = 0;
    virtual void hide_toast() = 0;

    // Shows a result (or an error key with is_error) without storing it.
    virtual void show_result(ResultContent const& content) = 0;
    virtual bool result_window_visible() = 0;

    virtual void show_login_prompt() = 0;
    virtual bool login_prompt_showing() = 0;

    // One short hint card; `tip_type` names it for the page.
    virtual void show_feature_tip(std::string_view tip_type, double width, double height) = 0;
    virtual void hide_feature_tip() = 0;
};

}  // namespace tovi::dictation
