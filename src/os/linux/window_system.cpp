#include "os/linux/window_system.h"

#include "base/utf8.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <filesystem>

namespace tovi::os::lnx {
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

// What a buffer of `capacity` UTF-16 units takes of `text`, its terminating zero included, as
// GetClassNameW and GetWindowTextW fill one.
std::string fit_utf16_buffer(std::string_view text, std::size_t capacity)
{
    std::size_t units = 0, at = 0;
    while (at < text.size()) {
        auto const decoded = tovi::utf8::decode(text, at);
        std::size_t const width = decoded.code_point >= 0x10000 ? 2 : 1;
        if (capacity == 0 || units + width > capacity - 1)
            break;
        units += width;
        at += decoded.length;
    }
    return tovi::replace_invalid_utf8(text.substr(0, at));
}

// A text property in any of X's encodings (STRING, COMPOUND_TEXT, UTF8_STRING) as UTF-8.
std::optional<std::string> text_property(::Display* display, ::Window window, ::Atom property)
{
    XTextProperty value{};
    if (XGetTextProperty(display, window, &value, property) == 0 || value.value == nullptr)
        return std::nullopt;
    std::optional<std::string> text;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &value, &list, &count) >= Success && list != nullptr) {
        if (count > 0)
            text = list[0];
        XFreeStringList(list);
    }
    XFree(value.value);
    return text;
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

// WM_CLASS holds the instance name, then the class ("xterm", "XTerm"): the class is what a window
// class names on Windows, one for every window of that kind of application.
std::string WindowSystem::class_name(WindowHandle window, std::size_t capacity)
{
    std::lock_guard lock(m_mutex);
    if (window == no_window || display() == nullptr)
        return {};
    auto const client = client_window(static_cast<::Window>(raw(window)));
    XClassHint hint{};
    if (client == None || XGetClassHint(m_x.get(), client, &hint) == 0)
        return {};
    std::string const name = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return fit_utf16_buffer(name, capacity);
}

// The title the window manager shows: _NET_WM_NAME (UTF-8), else the older WM_NAME.
std::string WindowSystem::window_text(WindowHandle window, std::size_t capacity)
{
    std::lock_guard lock(m_mutex);
    if (window == no_window || display() == nullptr)
        return {};
    auto* const x = m_x.get();
    auto const client = client_window(static_cast<::Window>(raw(window)));
    if (client == None)
        return {};
    auto title = text_property(x, client, XInternAtom(x, "_NET_WM_NAME", False));
    if (!title)
        title = text_property(x, client, XA_WM_NAME);
    return fit_utf16_buffer(title.value_or(""), capacity);
}

// The window itself or, for a focus inside a top-level window, the nearest window above that
// carries WM_CLASS: the application's own top-level window.
unsigned long WindowSystem::client_window(unsigned long window)
{
    auto* const x = m_x.get();
    ::Window const root = DefaultRootWindow(x);
    while (window != None && window != root) {
        XClassHint hint{};
        if (XGetClassHint(x, window, &hint) != 0) {
            XFree(hint.res_name);
            XFree(hint.res_class);
            return window;
        }
        ::Window parent = None, window_root = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, window, &window_root, &parent, &children, &count) == 0)
            return None;
        if (children != nullptr)
            XFree(children);
        window = parent;
    }
    return None;
}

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

}  // namespace tovi::os::lnx
