#pragma once
// What the foreground window is: its process's file name, its class and its title, read at the
// moment of the call. Any thread. Each answers an empty string on any failure.

#include "os/window_system.h"

#include <string>

namespace tovi::platform {

// The executable's file name as stored on disk (the part after the last backslash).
std::string get_foreground_process_name(os::WindowSystem& windows);
std::string get_foreground_window_class(os::WindowSystem& windows);
std::string get_foreground_window_title(os::WindowSystem& windows);

std::string lower_ascii(std::string text);

}  // namespace tovi::platform
