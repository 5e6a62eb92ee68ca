#pragma once
// What every Win32 service needs to speak to the system: UTF-8 to UTF-16 and back, and a failure
// code (GetLastError, HRESULT) as the system's own text. Any thread.

#include "base/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace os::win32 {

std::wstring to_utf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view utf16);

// FormatMessageW's text for a Win32 error or an HRESULT, without the trailing line end.
std::optional<std::string> system_text(std::uint32_t code);
// "0x8000FFFF".
std::string hex_code(std::uint32_t code);
// The system's text, or "Unknown error (0x…)" when it has none.
std::string system_message(std::uint32_t code);
// "<what>: <system message>", for a call that failed with GetLastError() == code.
tovi::Error system_error(std::string_view what, std::uint32_t code);
tovi::Error last_error(std::string_view what);

}  // namespace os::win32
