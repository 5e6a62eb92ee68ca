#pragma once
// Windows on Linux: the foreground window of another process cannot be known, so there is none;
// window procedures cannot be replaced (the GTK host guards its own windows). What Linux does have,
// the process's own id and a process's executable, is answered.

#include "os/linux/no_counterpart.h"
#include "os/window_system.h"

namespace os::lnx {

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
    bool post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                      std::intptr_t lparam) override;
    std::optional<GuiThreadInfo> gui_thread_info(ThreadId thread) override;
    WindowProcedure set_window_procedure(WindowHandle window, WindowProcedure procedure) override;
    std::intptr_t call_window_procedure(WindowProcedure previous, WindowHandle window, std::uint32_t message,
                                        std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t default_window_procedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t lparam) override;
    std::optional<std::intptr_t> window_long(WindowHandle window, int index) override;
    std::optional<std::intptr_t> set_window_long(WindowHandle window, int index, std::intptr_t value) override;

private:
    NoCounterpart m_note{"[OS] The foreground application of another process cannot be known on Linux: no "
                         "foreground window is reported"};
};

}  // namespace os::lnx
