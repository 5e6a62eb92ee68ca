#pragma once
// Windows and their processes on the Win32 API: the foreground window, class names and titles, the
// process image, posting messages, a GUI thread's caret, and subclassing this program's windows.
// Any thread, except what Windows restricts itself: a window procedure changes only on a window of
// this process.

#include "os/window_system.h"

namespace tovi::os::win32 {

class WindowSystem final : public os::WindowSystem {
public:
    WindowHandle foreground_window() override;
    bool set_foreground_window(WindowHandle window) override;
    ThreadAndProcess window_thread_process_id(WindowHandle window) override;
    ProcessId current_process_id() override;
    std::string class_name(WindowHandle window, std::size_t capacity) override;
    std::string window_text(WindowHandle window, std::size_t capacity) override;
    std::optional<std::string> process_image_path(ProcessId process) override;
    std::optional<Rect> client_rect(WindowHandle window) override;
    bool post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::optional<GuiThreadInfo> gui_thread_info(ThreadId thread) override;
    WindowProcedure set_window_procedure(WindowHandle window, WindowProcedure procedure) override;
    std::intptr_t call_window_procedure(WindowProcedure previous, WindowHandle window, std::uint32_t message,
                                        std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t default_window_procedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t lparam) override;
    std::optional<std::intptr_t> window_long(WindowHandle window, int index) override;
    std::optional<std::intptr_t> set_window_long(WindowHandle window, int index, std::intptr_t value) override;
};

}  // namespace tovi::os::win32
