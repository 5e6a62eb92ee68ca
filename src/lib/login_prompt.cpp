#include "lib/login_prompt.h"

#include "lib/placement.h"
#include "lib/toast_window.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi {

std::atomic<bool> LOGIN_PROMPT_SHOWING{false};
std::atomic<bool> FEATURE_TIP_SHOWING{false};

namespace {

constexpr framework::LogicalSize login_toast_size{160, 80};
constexpr framework::LogicalSize login_prompt_size{340, 180};
// The prompt sits on the toast, its lowest 20 pixels over the pill's top: 120 + 180 - 20.
constexpr double login_prompt_distance = 280;
// A tip's bottom edge lies 8 pixels above the toast's top: 80 + 40 + height + 8.
constexpr double feature_tip_distance_without_height = 128;
constexpr framework::LogicalSize feature_tip_cmd_size{340, 160};

}  // namespace

void show_login_prompt(framework::AppHandle const& app)
{
    debug_log("[LoginPrompt] show_login_prompt()");
    LOGIN_PROMPT_SHOWING.exchange(true);
    // NOTE: when nothing can be shown the flag is cleared again; left set, it would keep the prompt
    // and every feature tip away for the rest of the run.
    auto const toast = app.get_window(toast_label);
    auto const monitor = toast ? monitor_under_cursor(app) : std::nullopt;
    if (!monitor) {
        LOGIN_PROMPT_SHOWING.exchange(false);
        return;
    }

    place_at_bottom_centre(*toast, *monitor, login_toast_size, toast_distance);
    (void)app.emit_to(std::string(toast_label), std::string(toast_status_event), toast_status::login_dots);
    (void)toast->show_held();
    reraise_window(*toast);
    (void)toast->set_ignore_cursor_events(true);

    if (auto const prompt = app.get_window(login_prompt_label)) {
        place_at_bottom_centre(*prompt, *monitor, login_prompt_size, login_prompt_distance);
        (void)prompt->set_ignore_cursor_events(false);
        (void)prompt->show_held();
        reraise_window(*prompt);
        (void)app.emit_to(std::string(login_prompt_label), "login-prompt-shown");
    }
}

void hide_login_prompt(framework::AppHandle const& app, AppState& state)
{
    if (!LOGIN_PROMPT_SHOWING.load())
        return;
    debug_log("[LoginPrompt] hide_login_prompt()");
    LOGIN_PROMPT_SHOWING.exchange(false);
    if (auto const prompt = app.get_window(login_prompt_label))
        (void)prompt->hide();
    if (is_recorder_recording(state) || state.is_processing.load()) {
        debug_log("[LoginPrompt] Skipping hide_toast: recording or processing in progress");
        return;
    }
    hide_toast(app);
}

void show_feature_tip(framework::AppHandle const& app, std::string_view tip_type, double width, double height)
{
    if (LOGIN_PROMPT_SHOWING.load()) {
        debug_log("[FeatureTip] Skipping — login prompt is showing");
        return;
    }
    // Check and set in one step, so two callers on different threads never both show a tip.
    if (FEATURE_TIP_SHOWING.exchange(true)) {
        debug_log("[FeatureTip] Skipping — already showing");
        return;
    }
    debug_log(fmt::format("[FeatureTip] show_feature_tip(tip_type=\"{}\", {}x{})", tip_type, width, height));

    auto const tip = app.get_window(feature_tip_label);
    if (!tip) {
        debug_log("[FeatureTip] feature-tip window not found");
        FEATURE_TIP_SHOWING.exchange(false);
        return;
    }
    auto const monitor = monitor_under_cursor(app);
    if (!monitor) {
        debug_log("[FeatureTip] No monitor found, cannot position window");
        FEATURE_TIP_SHOWING.exchange(false);
        return;
    }
    place_at_bottom_centre(*tip, *monitor, {width, height}, feature_tip_distance_without_height + height);
    (void)tip->set_ignore_cursor_events(false);
    (void)tip->show_held();  // seen once the page has drawn the tip
    reraise_window(*tip);
    (void)app.emit_to(std::string(feature_tip_label), "feature-tip-shown", tip_type);
}

void hide_feature_tip(framework::AppHandle const& app)
{
    if (!FEATURE_TIP_SHOWING.load())
        return;
    debug_log("[FeatureTip] hide_feature_tip()");
    FEATURE_TIP_SHOWING.exchange(false);
    if (auto const tip = app.get_window(feature_tip_label))
        (void)tip->hide();
}

void dismiss_login_prompt(framework::AppHandle const& app, AppState& state) { hide_login_prompt(app, state); }

void show_feature_tip_cmd(framework::AppHandle const& app, std::string const& tip_type)
{
    show_feature_tip(app, tip_type, feature_tip_cmd_size.width, feature_tip_cmd_size.height);
}

void dismiss_feature_tip(framework::AppHandle const& app) { hide_feature_tip(app); }

}  // namespace tovi
