#pragma once
// The Alt-menu guard. The default trigger key is Alt; pressing and releasing it in one of our own
// windows would put that window into keyboard menu mode (SC_KEYMENU) and take the keyboard from the
// page. The guard subclasses our windows with a procedure that swallows SC_KEYMENU and hands every
// other message to the window's previous procedure. Installing it twice on a window does nothing.

#include "base/clock.h"
#include "base/stop_signal.h"
#include "framework/app.h"
#include "os/window_system.h"

namespace tovi {

void install_keymenu_blocker(os::WindowSystem& windows, os::WindowHandle window);
// Installs the guard on the window with this label, when it exists and has a native handle.
void guard_window(framework::AppHandle const& app, std::string_view label);

// Waits (up to 40 times, 250 ms apart) for the main window to become visible, then guards the main,
// result and toast windows.
void keymenu_blocker_poll_thread(framework::AppHandle const& app, Clock& clock, StopSignal const& stop);

// Forgets every guarded window (tests only: each test's desktop has windows of its own).
void reset_alt_menu_guard();

}  // namespace tovi
