#pragma once
// Windows on X: the foreground window is the window manager's active window (_NET_ACTIVE_WINDOW),
// else the input focus, and its process is the _NET_WM_PID its client set on it or on a window
// above it; X has no thread per window, so the process id stands for the thread. A window's class is
// the class part of its WM_CLASS, its text the title (_NET_WM_NAME, else WM_NAME). Window procedures
// cannot be replaced (the GTK host guards its own windows). Without a display there is no
// foreground window.

#include "os/linux/no_counterpart.h"
#include "os/linux/x_connection.h"
#include "os/window_system.h"

#include <mutex>

namespace tovi::os::lnx {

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

private:
    _XDisplay* display();                                       // connects on first use; null without a display
    std::optional<ProcessId> window_pid(unsigned long window);  // an X Window
    unsigned long client_window(unsigned long window);          // None when no window above has WM_CLASS

    NoCounterpart m_note{"[OS] No X display: no foreground window is reported"};
    std::mutex m_mutex;
    XConnection m_x;
    bool m_connect_tried = false;
};

}  // namespace tovi::os::lnx
