#pragma once
// Windows and the processes that own them: the foreground window, its class, title, thread and
// process, the image of a process, posting messages, the caret of a GUI thread, and the window
// procedure and styles of the program's own windows (subclassing). Any thread may call it.

#include "os/win32.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tovi::os {

struct ThreadAndProcess {
    ThreadId thread = 0;
    ProcessId process = 0;
};

// GUITHREADINFO, the parts the program reads.
struct GuiThreadInfo {
    WindowHandle active = no_window;
    WindowHandle focus = no_window;
    WindowHandle caret_window = no_window;
    Rect caret{};
};

// WNDPROC. A plain function, as Windows stores it per window.
using WindowProcedure = std::intptr_t (*)(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                          std::intptr_t lparam);

// A window class's name is at most 256 UTF-16 units: a buffer this size never cuts one.
constexpr std::size_t class_name_capacity = 256;

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual WindowHandle foreground_window() = 0;
    virtual bool set_foreground_window(WindowHandle window) = 0;
    // GetWindowThreadProcessId; zeros for a window that does not exist.
    virtual ThreadAndProcess window_thread_process_id(WindowHandle window) = 0;
    virtual ProcessId current_process_id() = 0;
    // GetClassNameW / GetWindowTextW into a buffer of `capacity` UTF-16 units (longer texts are cut
    // there), answered as UTF-8 with unpaired surrogates replaced; empty on failure.
    virtual std::string class_name(WindowHandle window, std::size_t capacity) = 0;
    virtual std::string window_text(WindowHandle window, std::size_t capacity) = 0;
    // QueryFullProcessImageNameW (opened with PROCESS_QUERY_LIMITED_INFORMATION), Win32 path format.
    virtual std::optional<std::string> process_image_path(ProcessId process) = 0;
    virtual std::optional<Rect> client_rect(WindowHandle window) = 0;
    // PostMessageW: queued for the window's thread; false when it cannot be posted.
    virtual bool post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                              std::intptr_t lparam) = 0;
    virtual std::optional<GuiThreadInfo> gui_thread_info(ThreadId thread) = 0;

    // Subclassing windows of this process: SetWindowLongPtrW(GWLP_WNDPROC) answers the previous
    // procedure, or nullptr when it failed. The new procedure runs on the window's thread (the main
    // thread) and must hand on what it does not handle through call_window_procedure or
    // default_window_procedure.
    virtual WindowProcedure set_window_procedure(WindowHandle window, WindowProcedure procedure) = 0;
    virtual std::intptr_t call_window_procedure(WindowProcedure previous, WindowHandle window, std::uint32_t message,
                                                std::uintptr_t wparam, std::intptr_t lparam) = 0;
    virtual std::intptr_t default_window_procedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                                   std::intptr_t lparam) = 0;
    // GetWindowLongPtrW / SetWindowLongPtrW for GWL_EXSTYLE and the like; none on failure.
    virtual std::optional<std::intptr_t> window_long(WindowHandle window, int index) = 0;
    virtual std::optional<std::intptr_t> set_window_long(WindowHandle window, int index, std::intptr_t value) = 0;
};

}  // namespace tovi::os
