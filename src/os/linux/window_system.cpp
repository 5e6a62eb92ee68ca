#include "os/linux/window_system.h"

#include <unistd.h>

#include <filesystem>

namespace os::lnx {

WindowHandle WindowSystem::foreground_window()
{
    m_note.note();
    return no_window;
}

bool WindowSystem::set_foreground_window(WindowHandle)
{
    return false;
}

ThreadAndProcess WindowSystem::window_thread_process_id(WindowHandle)
{
    return {};
}

ProcessId WindowSystem::current_process_id()
{
    return static_cast<ProcessId>(::getpid());
}

std::string WindowSystem::class_name(WindowHandle, std::size_t)
{
    return {};
}

std::string WindowSystem::window_text(WindowHandle, std::size_t)
{
    return {};
}

std::optional<std::string> WindowSystem::process_image_path(ProcessId process)
{
    std::error_code error;
    auto path = std::filesystem::read_symlink(std::filesystem::path("/proc") / std::to_string(process) / "exe", error);
    if (error)
        return std::nullopt;
    return path.string();
}

std::optional<Rect> WindowSystem::client_rect(WindowHandle)
{
    return std::nullopt;
}

bool WindowSystem::post_message(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t)
{
    return false;
}

std::optional<GuiThreadInfo> WindowSystem::gui_thread_info(ThreadId)
{
    return std::nullopt;
}

WindowProcedure WindowSystem::set_window_procedure(WindowHandle, WindowProcedure)
{
    return nullptr;
}

std::intptr_t WindowSystem::call_window_procedure(WindowProcedure previous, WindowHandle window,
                                                  std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    return previous ? previous(window, message, wparam, lparam) : 0;
}

std::intptr_t WindowSystem::default_window_procedure(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t)
{
    return 0;
}

std::optional<std::intptr_t> WindowSystem::window_long(WindowHandle, int)
{
    return std::nullopt;
}

std::optional<std::intptr_t> WindowSystem::set_window_long(WindowHandle, int, std::intptr_t)
{
    return std::nullopt;
}

}  // namespace os::lnx
