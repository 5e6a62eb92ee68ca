#include "os/linux/window_system.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <filesystem>

namespace os::lnx {
namespace {

// The first CARDINAL or WINDOW of a 32-bit property; none when the window lacks it.
std::optional<unsigned long> first_long(::Display* display, ::Window window, char const* name, ::Atom type)
{
    ::Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, type, &actual_type,
                           &actual_format, &count, &remaining, &data) != Success)
        return std::nullopt;
    std::optional<unsigned long> value;
    if (data != nullptr && actual_type == type && actual_format == 32 && count == 1)
        value = reinterpret_cast<unsigned long*>(data)[0];
    if (data != nullptr)
        XFree(data);
    return value;
}

}  // namespace

::Display* WindowSystem::display()
{
    if (!m_connect_tried) {
        m_connect_tried = true;
        m_x = open_x_connection();
    }
    if (!m_x)
        m_note.note();
    return m_x.get();
}

WindowHandle WindowSystem::foreground_window()
{
    std::lock_guard lock(m_mutex);
    auto* const x = display();
    if (x == nullptr)
        return no_window;
    if (auto const active = first_long(x, DefaultRootWindow(x), "_NET_ACTIVE_WINDOW", XA_WINDOW); active && *active)
        return WindowHandle{*active};
    ::Window focus = None;
    int revert_to = 0;
    XGetInputFocus(x, &focus, &revert_to);
    if (focus == None || focus == PointerRoot)
        return no_window;
    return WindowHandle{focus};
}

// The pid set on the window or, for a focus inside a top-level window, on the nearest window above.
std::optional<ProcessId> WindowSystem::window_pid(unsigned long window)
{
    auto* const x = m_x.get();
    ::Window const root = DefaultRootWindow(x);
    while (window != None && window != root) {
        if (auto const pid = first_long(x, window, "_NET_WM_PID", XA_CARDINAL))
            return static_cast<ProcessId>(*pid);
        ::Window parent = None, window_root = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, window, &window_root, &parent, &children, &count) == 0)
            return std::nullopt;
        if (children != nullptr)
            XFree(children);
        window = parent;
    }
    return std::nullopt;
}

bool WindowSystem::set_foreground_window(WindowHandle) { return false; }

ThreadAndProcess WindowSystem::window_thread_process_id(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    if (window == no_window || display() == nullptr)
        return {};
    auto const pid = window_pid(static_cast<::Window>(raw(window)));
    if (!pid)
        return {};
    return {.thread = *pid, .process = *pid};
}

ProcessId WindowSystem::current_process_id() { return static_cast<ProcessId>(::getpid()); }

std::string WindowSystem::class_name(WindowHandle, std::size_t) { return {}; }

std::string WindowSystem::window_text(WindowHandle, std::size_t) { return {}; }

std::optional<std::string> WindowSystem::process_image_path(ProcessId process)
{
    std::error_code error;
    auto path = std::filesystem::read_symlink(std::filesystem::path("/proc") / std::to_string(process) / "exe", error);
    if (error)
        return std::nullopt;
    return path.string();
}

std::optional<Rect> WindowSystem::client_rect(WindowHandle) { return std::nullopt; }

bool WindowSystem::post_message(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) { return false; }

std::optional<GuiThreadInfo> WindowSystem::gui_thread_info(ThreadId) { return std::nullopt; }

WindowProcedure WindowSystem::set_window_procedure(WindowHandle, WindowProcedure) { return nullptr; }

std::intptr_t WindowSystem::call_window_procedure(WindowProcedure previous, WindowHandle window, std::uint32_t message,
                                                  std::uintptr_t wparam, std::intptr_t lparam)
{
    return previous ? previous(window, message, wparam, lparam) : 0;
}

std::intptr_t WindowSystem::default_window_procedure(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t)
{
    return 0;
}

std::optional<std::intptr_t> WindowSystem::window_long(WindowHandle, int) { return std::nullopt; }

std::optional<std::intptr_t> WindowSystem::set_window_long(WindowHandle, int, std::intptr_t) { return std::nullopt; }

}  // namespace os::lnx
