#include "lib/alt_menu_guard.h"

#include "base/guarded.h"
#include "lib/platform.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace tovi {
namespace {

constexpr int guard_polls = 40;
constexpr auto guard_poll_interval = std::chrono::milliseconds(250);

struct Subclassed {
    os::WindowHandle window;
    os::WindowProcedure previous;
};

// PREVIOUS_WNDPROCS: one entry per window the guard has subclassed, never removed. The window
// procedure is a plain function, so the window system it hands messages back to is process-wide too.
Guarded<std::vector<Subclassed>>& previous_procedures()
{
    static Guarded<std::vector<Subclassed>> entries;
    return entries;
}

std::atomic<os::WindowSystem*> guarded_window_system{nullptr};

std::optional<os::WindowProcedure> previous_of(os::WindowHandle window)
{
    auto entries = previous_procedures().lock();
    if (!entries)
        return std::nullopt;
    auto const found = std::ranges::find(**entries, window, &Subclassed::window);
    return found == (*entries)->end() ? std::nullopt : std::optional(found->previous);
}

std::intptr_t keymenu_blocker_proc(os::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                   std::intptr_t lparam)
{
    if (message == os::wm::sys_command && (wparam & 0xFFF0) == os::sc::key_menu) {
        debug_log(fmt::format("[WndProc] Blocked SC_KEYMENU (wparam=0x{:X}, lparam=0x{:X})", wparam,
                              static_cast<std::uintptr_t>(lparam)));
        return 0;
    }
    auto* windows = guarded_window_system.load();
    if (!windows)
        return 0;
    if (auto previous = previous_of(window))
        return windows->call_window_procedure(*previous, window, message, wparam, lparam);
    return windows->default_window_procedure(window, message, wparam, lparam);
}

}  // namespace

void install_keymenu_blocker(os::WindowSystem& windows, os::WindowHandle window)
{
    if (previous_of(window))
        return;
    guarded_window_system.store(&windows);
    auto const previous = windows.set_window_procedure(window, keymenu_blocker_proc);
    if (!previous) {
        debug_log(fmt::format("[WndProc] Failed to subclass HWND=0x{:X}", os::raw(window)));
        return;
    }
    // A racing second installation sees our own procedure as the previous one; listing it would
    // make the procedure call itself.
    if (previous == keymenu_blocker_proc)
        return;
    if (auto entries = previous_procedures().lock())
        (*entries)->push_back({window, previous});
    debug_log(fmt::format("[WndProc] Installed SC_KEYMENU blocker on HWND=0x{:X} (old_proc=0x{:X})", os::raw(window),
                          reinterpret_cast<std::uintptr_t>(previous)));
}

void guard_window(framework::AppHandle const& app, std::string_view label)
{
    auto const window = app.get_window(label);
    if (!window)
        return;
    if (auto handle = window->native_handle())
        install_keymenu_blocker(platform_of(app).os.windows(), os::WindowHandle{*handle});
}

void reset_alt_menu_guard()
{
    previous_procedures().clear_poison();
    (*previous_procedures().lock())->clear();
    guarded_window_system.store(nullptr);
}

void keymenu_blocker_poll_thread(framework::AppHandle const& app, Clock& clock, StopSignal const& stop)
{
    for (int poll = 0; poll < guard_polls; ++poll) {
        if (stop.sleep_for(clock, guard_poll_interval))
            return;
        auto const main = app.get_window("main");
        if (main && main->is_visible().value_or(false)) {
            for (auto label : {"main", "result", "toast"})
                guard_window(app, label);
            return;
        }
    }
    debug_log("[WndProc] Timeout: main window never became visible, SC_KEYMENU blocker not installed via poll");
}

}  // namespace tovi
