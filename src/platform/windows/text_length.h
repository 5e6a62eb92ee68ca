#pragma once
// UTF-16 units for typing. (Character counts for log lines are utf8::count in base.)

#include <cstddef>
#include <string>
#include <string_view>

namespace tovi::platform {

// Invalid sequences become U+FFFD.
std::u16string to_utf16(std::string_view utf8);

}  // namespace tovi::platform
