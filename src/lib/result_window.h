#pragma once
// The result window: text the system did not paste, and translated errors. The core keeps the
// content in AppState for the page to fetch, sends it with "result-show", and refreshes a visible
// page through its script function window.__updateResultContent.

#include "base/clock.h"
#include "framework/app.h"
#include "lib/app_state.h"

#include <expected>
#include <optional>
#include <string>

namespace tovi {

inline constexpr std::string_view result_label = "result";
inline constexpr std::string_view result_not_found = "Result window not found";

// Shows a result (or an error key with is_error) without storing it; the pipeline stores first.
void show_result_content(framework::AppHandle const& app, std::string const& text,
                         std::optional<std::string> const& original_text, std::string const& language, bool is_error);

// Commands.
std::expected<void, std::string> show_result_window(framework::AppHandle const& app, AppState& state,
                                                    std::string const& text, std::string const& language);
std::optional<ResultContent> get_pending_result(AppState& state);
void clear_pending_result(AppState& state);
std::expected<void, std::string> fit_result_window(framework::AppHandle const& app, double content_height);
std::expected<void, std::string> hide_result_window(framework::AppHandle const& app, Clock& clock);
void notify_result_window_hidden(Clock& clock);
std::optional<ResultContent> get_result_content_if_visible(framework::AppHandle const& app, AppState& state);

}  // namespace tovi
