#include "lib/toast_window.h"

#include "lib/placement.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi {

void show_toast(framework::AppHandle const& app, std::string_view status)
{
    debug_log(fmt::format("[Toast] show_toast(status=\"{}\")", status));
    // Only hands-free recording has buttons; otherwise clicks go to the application underneath.
    bool const click_through = status != toast_status::recording_handsfree;
    auto const toast = app.get_window(toast_label);
    if (!toast)
        return;
    framework::LogicalSize const size{280, 80};
    if (auto const monitor = monitor_under_cursor(app))
        place_at_bottom_centre(*toast, *monitor, size, toast_distance);
    else
        (void)toast->set_size(size);
    (void)toast->show_held();  // seen once the page has drawn the status
    (void)app.emit(std::string(toast_status_event), status);
    reraise_window(*toast);
    (void)toast->set_ignore_cursor_events(click_through);
    // A click on the pill must never take the focus from the application the user dictates into.
    (void)toast->set_focusable(false);
}

void hide_toast(framework::AppHandle const& app)
{
    debug_log("[Toast] hide_toast()");
    auto const toast = app.get_window(toast_label);
    if (!toast)
        return;
    (void)app.emit(std::string(toast_status_event), toast_status::hidden);
    (void)toast->hide();
}

void hide_toast_window(framework::AppHandle const& app) { hide_toast(app); }

}  // namespace tovi
