#pragma once
// The two small cards above the toast: the login prompt (shown when a dictation is asked for while
// signed out, or when the session expired) and the feature tip (one short hint at a time). Two
// process-wide flags keep either from being shown twice and keep a tip off the login prompt.
// Any thread may call these.

#include "framework/app.h"
#include "lib/app_state.h"

#include <atomic>
#include <string_view>

namespace tovi {

inline constexpr std::string_view login_prompt_label = "login-prompt";
inline constexpr std::string_view feature_tip_label = "feature-tip";

extern std::atomic<bool> LOGIN_PROMPT_SHOWING;
extern std::atomic<bool> FEATURE_TIP_SHOWING;

void show_login_prompt(framework::AppHandle const& app);
void hide_login_prompt(framework::AppHandle const& app, AppState& state);
void show_feature_tip(framework::AppHandle const& app, std::string_view tip_type, double width, double height);
void hide_feature_tip(framework::AppHandle const& app);

// Commands.
void dismiss_login_prompt(framework::AppHandle const& app, AppState& state);
void show_feature_tip_cmd(framework::AppHandle const& app, std::string const& tip_type);
void dismiss_feature_tip(framework::AppHandle const& app);

}  // namespace tovi
