#include "lib/result_window.h"

#include "base/utf8.h"
#include "lib/alt_menu_guard.h"
#include "lib/placement.h"
#include "lib/toast_window.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <cmath>

namespace tovi {
namespace {

using framework::OrderedJson;

constexpr framework::LogicalSize result_size{520, 420};
constexpr double result_min_height = 150;
constexpr double result_distance = 484;  // its height and a gap of 64 above the bottom edge
constexpr std::string_view result_show_event = "result-show";

// Every value reaches the page JSON-encoded: the text is the service's and must never be able to
// end the string and run as script.
std::string json_argument(OrderedJson const& value)
{
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string update_script(ResultContent const& content)
{
    return fmt::format("window.__updateResultContent && window.__updateResultContent({}, {}, {}, {})",
                       json_argument(content.text),
                       content.original_text ? json_argument(*content.original_text) : "null",
                       json_argument(content.language), content.is_error);
}

bool visible(std::optional<framework::Window> const& window) { return window && window->is_visible().value_or(false); }

std::string outcome(std::expected<void, Error> const& result)
{
    return result ? "Ok(())" : "Err(" + result.error().text() + ")";
}

std::int64_t unix_millis(Clock& clock)
{
    auto const since_epoch = clock.wall_now().time_since_epoch();
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

}  // namespace

void show_result_content(framework::AppHandle const& app, std::string const& text,
                         std::optional<std::string> const& original_text, std::string const& language, bool is_error)
{
    auto const window = app.get_window(result_label);
    if (!window)
        return;
    ResultContent const content{text, original_text, language, false, is_error};
    debug_log(fmt::format("[Result] Showing {} chars (error: {})", utf8::count(text), is_error));
    (void)app.emit_to(std::string(result_label), std::string(result_show_event), content);
    if (visible(window)) {
        (void)window->eval(update_script(content));
        return;
    }
    if (auto const monitor = monitor_under_cursor(app))
        place_at_bottom_centre(*window, *monitor, result_size, result_distance);
    else
        (void)window->set_size(result_size);
    (void)window->show_held();  // seen once the page has fitted it
    guard_window(app, result_label);
    reraise_window(*window);
    (void)window->set_focus();
}

std::expected<void, std::string> show_result_window(framework::AppHandle const& app, AppState& state,
                                                    std::string const& text, std::string const& language)
{
    debug_log("[Result] show_result_window called");
    debug_log(fmt::format("[Result] text length: {}, language: {}", text.size(), language));
    debug_log(fmt::format("[Result] text chars: {}", utf8::count(text)));
    ResultContent const content{text, std::nullopt, language, false, false};
    if (auto pending = state.pending_result.lock()) {
        **pending = content;
        debug_log("[Result] Stored content in pending_result");
    } else {
        debug_log("[Result] ERROR: Failed to lock pending_result");
    }
    if (auto current = state.current_result.lock()) {
        **current = content;
        debug_log("[Result] Stored content in current_result for continue-recording");
    } else {
        debug_log("[Result] ERROR: Failed to lock current_result");
    }

    auto const window = app.get_window(result_label);
    if (!window) {
        debug_log("[Result] ERROR: Result window not found");
        return std::unexpected(std::string(result_not_found));
    }
    bool const already_visible = visible(window);
    debug_log(fmt::format("[Result] Result window already visible: {}", already_visible));
    bool const toast_visible = visible(app.get_window(toast_label));

    debug_log("[Result] Emitting event with payload...");
    debug_log(fmt::format("[Result] emit_to() result: {}",
                          outcome(app.emit_to(std::string(result_label), std::string(result_show_event), content))));
    if (already_visible) {
        debug_log("[Result] Window already visible, using eval to update content...");
        auto const script = fmt::format("window.__updateResultContent && window.__updateResultContent({}, null, {})",
                                        json_argument(text), json_argument(language));
        debug_log(fmt::format("[Result] eval() result: {}", outcome(window->eval(script))));
        return {};
    }

    (void)window->set_size(result_size);
    if (auto const monitor = monitor_under_cursor(app)) {
        place_at_bottom_centre(*window, *monitor, result_size, result_distance);
        double const s = monitor->scale_factor;
        debug_log(fmt::format("[Result] Positioned result window at bottom center: x={}, y={}",
                              (monitor->size.width / s - result_size.width) * 0.5,
                              monitor->size.height / s - result_distance));
    }
    debug_log("[Result] Showing result window...");
    debug_log(fmt::format("[Result] show() result: {}", outcome(window->show_held())));
    guard_window(app, result_label);
    if (toast_visible)
        if (auto const toast = app.get_window(toast_label))
            reraise_window(*toast);  // the pill stays above the card
    debug_log(fmt::format("[Result] set_focus() result: {}", outcome(window->set_focus())));
    return {};
}

std::optional<ResultContent> get_pending_result(AppState& state)
{
    debug_log("[Result] get_pending_result called");
    auto pending = state.pending_result.lock();
    if (!pending) {
        debug_log("[Result] ERROR: Failed to lock pending_result");
        return std::nullopt;
    }
    debug_log(fmt::format("[Result] Returning pending result: {}", (*pending)->has_value()));
    return **pending;
}

void clear_pending_result(AppState& state)
{
    if (auto pending = state.pending_result.lock())
        **pending = std::nullopt;
}

std::expected<void, std::string> fit_result_window(framework::AppHandle const& app, double content_height)
{
    auto const window = app.get_window(result_label);
    if (!window)
        return std::unexpected(std::string(result_not_found));
    auto const size = window->outer_size();
    if (!size)
        return std::unexpected(size.error().text());
    auto const position = window->outer_position();
    if (!position)
        return std::unexpected(position.error().text());
    double const s = window->scale_factor().value_or(1.0);
    // NOTE: a result window is shown held, so that it is never seen at a height it will not keep;
    // the page's fit is what lets it be seen.
    auto const state = window->state();
    bool const held = state && state->held;
    auto const reveal = [&] {
        if (held)
            (void)window->show();
    };

    // NOTE: the height stays between the window's minimum (150) and its full height (420), both
    // logical; below the minimum the card would clip its own buttons.
    auto const ceil_physical = [&](double logical) { return saturating_u32(std::ceil(logical * s)); };
    std::uint32_t const target =
        std::clamp(ceil_physical(content_height), ceil_physical(result_min_height), ceil_physical(result_size.height));
    if (target == size->height) {
        reveal();
        return {};
    }
    (void)window->set_size(framework::PhysicalSize{size->width, target});
    // Grow or shrink upwards: the bottom edge stays where it was.
    auto const y = static_cast<std::int64_t>(position->y) + size->height - target;
    (void)window->set_position({position->x, saturating_i32(static_cast<double>(y))});
    reveal();
    return {};
}

std::expected<void, std::string> hide_result_window(framework::AppHandle const& app, Clock& clock)
{
    auto const window = app.get_window(result_label);
    if (!window)
        return std::unexpected(std::string(result_not_found));
    (void)app.emit("result-hide");
    (void)window->hide();
    debug_log(fmt::format("[App] Result window hidden at {}", unix_millis(clock)));
    return {};
}

void notify_result_window_hidden(Clock& clock)
{
    debug_log(fmt::format("[App] Result window hidden notification received at {}", unix_millis(clock)));
}

std::optional<ResultContent> get_result_content_if_visible(framework::AppHandle const& app, AppState& state)
{
    debug_log("[Result] get_result_content_if_visible called");
    auto const window = app.get_window(result_label);
    if (!window) {
        debug_log("[Result] Result window not found");
        return std::nullopt;
    }
    bool const is_visible = visible(window);
    debug_log(fmt::format("[Result] Result window visible: {}", is_visible));
    if (!is_visible)
        return std::nullopt;
    auto current = state.current_result.lock();
    if (!current) {
        debug_log("[Result] ERROR: Failed to lock current_result");
        return std::nullopt;
    }
    debug_log(fmt::format("[Result] Returning current result: {}", (*current)->has_value()));
    return **current;
}

}  // namespace tovi
