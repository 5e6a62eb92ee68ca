#pragma once
// Character counts for log lines (which carry lengths, never the text) and UTF-16 units for typing.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovi::platform {

// Unicode characters in UTF-8 text (bytes that do not continue a sequence).
std::size_t char_count(std::string_view utf8);
// Invalid sequences become U+FFFD.
std::u16string to_utf16(std::string_view utf8);

}  // namespace tovi::platform
