#include "os/win32/window_system.h"

#include "os/win32/wide_text.h"

#include <windows.h>

#include <vector>

namespace tovi::os::win32 {
namespace {

HWND hwnd(WindowHandle window) { return reinterpret_cast<HWND>(raw(window)); }
WindowHandle handle(HWND window) { return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window)); }
Rect rect(RECT const& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// Our WindowProcedure and WNDPROC take the same arguments in the same registers: 64-bit Windows has
// one calling convention, and a window handle is a pointer-sized value either way.
static_assert(sizeof(WindowHandle) == sizeof(HWND) && sizeof(std::intptr_t) == sizeof(LRESULT));
WNDPROC native(WindowProcedure procedure) { return reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(procedure)); }
WindowProcedure ours(LONG_PTR procedure) { return reinterpret_cast<WindowProcedure>(procedure); }

// Calls a Get…W function that fills a buffer of `capacity` units and answers the length.
template <class Fill>
std::string filled_text(std::size_t capacity, Fill fill)
{
    if (capacity == 0)
        return {};
    std::vector<wchar_t> buffer(capacity);
    int const length = fill(buffer.data(), static_cast<int>(capacity));
    return length > 0 ? to_utf8(std::wstring_view(buffer.data(), length)) : std::string();
}

}  // namespace

WindowHandle WindowSystem::foreground_window() { return handle(GetForegroundWindow()); }

bool WindowSystem::set_foreground_window(WindowHandle window) { return SetForegroundWindow(hwnd(window)); }

ThreadAndProcess WindowSystem::window_thread_process_id(WindowHandle window)
{
    DWORD process = 0;
    DWORD const thread = GetWindowThreadProcessId(hwnd(window), &process);
    return {thread, thread ? process : 0};
}

ProcessId WindowSystem::current_process_id() { return GetCurrentProcessId(); }

std::string WindowSystem::class_name(WindowHandle window, std::size_t capacity)
{
    return filled_text(capacity, [&](wchar_t* buffer, int size) { return GetClassNameW(hwnd(window), buffer, size); });
}

std::string WindowSystem::window_text(WindowHandle window, std::size_t capacity)
{
    return filled_text(capacity, [&](wchar_t* buffer, int size) { return GetWindowTextW(hwnd(window), buffer, size); });
}

std::optional<std::string> WindowSystem::process_image_path(ProcessId process)
{
    HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!opened)
        return std::nullopt;
    std::vector<wchar_t> path(32768);  // the longest path Windows has
    auto size = static_cast<DWORD>(path.size());
    bool const queried = QueryFullProcessImageNameW(opened, 0, path.data(), &size);
    CloseHandle(opened);
    if (!queried)
        return std::nullopt;
    return to_utf8(std::wstring_view(path.data(), size));
}

std::optional<Rect> WindowSystem::client_rect(WindowHandle window)
{
    RECT r;
    if (!GetClientRect(hwnd(window), &r))
        return std::nullopt;
    return rect(r);
}

bool WindowSystem::post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    return PostMessageW(hwnd(window), message, wparam, lparam);
}

std::optional<GuiThreadInfo> WindowSystem::gui_thread_info(ThreadId thread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info))
        return std::nullopt;
    return GuiThreadInfo{handle(info.hwndActive), handle(info.hwndFocus), handle(info.hwndCaret), rect(info.rcCaret)};
}

WindowProcedure WindowSystem::set_window_procedure(WindowHandle window, WindowProcedure procedure)
{
    // A window always has a procedure, so the previous one is null only when the call failed.
    return ours(SetWindowLongPtrW(hwnd(window), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(native(procedure))));
}

std::intptr_t WindowSystem::call_window_procedure(WindowProcedure previous, WindowHandle window, std::uint32_t message,
                                                  std::uintptr_t wparam, std::intptr_t lparam)
{
    return CallWindowProcW(native(previous), hwnd(window), message, wparam, lparam);
}

std::intptr_t WindowSystem::default_window_procedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                                     std::intptr_t lparam)
{
    return DefWindowProcW(hwnd(window), message, wparam, lparam);
}

std::optional<std::intptr_t> WindowSystem::window_long(WindowHandle window, int index)
{
    // Zero is also a value: only the error code tells a failure apart.
    SetLastError(ERROR_SUCCESS);
    LONG_PTR const value = GetWindowLongPtrW(hwnd(window), index);
    if (value == 0 && GetLastError() != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<std::intptr_t> WindowSystem::set_window_long(WindowHandle window, int index, std::intptr_t value)
{
    SetLastError(ERROR_SUCCESS);
    LONG_PTR const previous = SetWindowLongPtrW(hwnd(window), index, value);
    if (previous == 0 && GetLastError() != ERROR_SUCCESS)
        return std::nullopt;
    return previous;
}

}  // namespace tovi::os::win32
