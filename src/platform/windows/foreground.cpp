#include "platform/windows/foreground.h"

#include <algorithm>

namespace tovi::platform {
namespace {

constexpr std::size_t title_capacity = 512;  // UTF-16 units

}  // namespace

std::string get_foreground_process_name(os::WindowSystem& windows)
{
    auto const window = windows.foreground_window();
    if (window == os::no_window)
        return {};
    auto const process = windows.window_thread_process_id(window).process;
    if (process == 0)
        return {};
    auto const path = windows.process_image_path(process);
    if (!path)
        return {};
    auto const slash = path->find_last_of("\\/");  // a Windows or a Linux path
    return slash == std::string::npos ? *path : path->substr(slash + 1);
}

std::string get_foreground_window_class(os::WindowSystem& windows)
{
    auto const window = windows.foreground_window();
    return window == os::no_window ? std::string() : windows.class_name(window, os::class_name_capacity);
}

std::string get_foreground_window_title(os::WindowSystem& windows)
{
    auto const window = windows.foreground_window();
    return window == os::no_window ? std::string() : windows.window_text(window, title_capacity);
}

std::string lower_ascii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

}  // namespace tovi::platform
