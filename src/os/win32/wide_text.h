#pragma once
// UTF-8, the program's text, to and from UTF-16, the text of the system's wide calls.

#include <string>
#include <string_view>

namespace tovi::os::win32 {

// Invalid sequences become U+FFFD either way.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace tovi::os::win32
