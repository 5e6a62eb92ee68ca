#pragma once
// How the context declares a window. Every window is created at start, hidden; the program shows it.

#include "framework/geometry.h"

#include <optional>
#include <string>

namespace tovi::framework {

struct WindowConfig {
    std::string label = {};
    std::string url = {};  // a path of the application's origin; "index.html" stands for "/"
    std::string title = {};
    LogicalSize size{800, 600};
    std::optional<LogicalSize> min_size = {};
    bool center = false;
    bool resizable = true;
    bool focus = true;  // takes the focus when shown
    bool decorations = true;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool visible_on_all_workspaces = false;
    // NOTE: X11 has no window shadow of its own to ask for; the window manager draws one or none, so
    // the flag is carried for what the windows declare and the gtk host leaves it alone.
    bool shadow = true;
    std::optional<bool> devtools = {};  // unset: the host's default (off)
};

// The path a window opens: "index.html" and "" mean the root of the origin.
std::string window_start_path(WindowConfig const& config);

}  // namespace tovi::framework
