#include "lib/main_window.h"

#include "lib/alt_menu_guard.h"
#include "log/debug_log.h"

namespace tovi {

void bring_main_window_to_front(framework::AppHandle const& app)
{
    auto const main = app.get_window(main_label);
    if (!main)
        return;
    (void)main->show();
    (void)main->unminimize();
    // Raising through the always-on-top band puts it in front of every ordinary window.
    (void)main->set_always_on_top(true);
    (void)main->set_always_on_top(false);
    (void)main->set_focus();
    guard_window(app, main_label);
    guard_window(app, "result");
}

void show_main_window(framework::AppHandle const& app)
{
    bring_main_window_to_front(app);
    debug_log("[App] Main window brought to foreground via show_main_window command");
}

}  // namespace tovi
