#pragma once
// What the framework knows of one window, readable from any thread without asking the main thread.
// Window handles update it at once when a caller changes the window (the host applies the change
// later, on the main thread); the host writes back what the windowing system reports.

#include "framework/geometry.h"
#include "framework/window_config.h"

#include <mutex>

namespace tovi::framework {

struct WindowState {
    bool visible = false;
    bool held = false;  // shown held: visible to the program, not yet to the user (Window::show_held)
    bool focused = false;
    bool minimized = false;
    bool maximized = false;
    bool always_on_top = false;
    bool ignore_cursor_events = false;
    bool focusable = true;
    bool destroyed = false;
    PhysicalPosition position;
    PhysicalSize size;
};

class WindowModel {
public:
    WindowModel(WindowConfig config, WindowState initial) : m_config(std::move(config)), m_state(initial) {}

    WindowConfig const& config() const { return m_config; }
    std::string const& label() const { return m_config.label; }

    WindowState state() const
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }

    template <class Change>
    void update(Change&& change)
    {
        std::lock_guard lock(m_mutex);
        change(m_state);
    }

private:
    WindowConfig const m_config;
    mutable std::mutex m_mutex;
    WindowState m_state;
};

}  // namespace tovi::framework
