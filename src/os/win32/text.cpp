#include "os/win32/text.h"

#include "base/utf8.h"

#include <windows.h>

#include <cstdio>

namespace os::win32 {

std::wstring to_utf16(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        auto const [code_point, length] = tovi::utf8::decode(utf8, at);
        at += length;
        if (code_point < 0x10000) {
            out.push_back(static_cast<wchar_t>(code_point));
            continue;
        }
        auto const offset = code_point - 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (offset >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (offset & 0x3FF)));
    }
    return out;
}

std::string to_utf8(std::wstring_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        char32_t unit = utf16[at];
        bool const high = unit >= 0xD800 && unit < 0xDC00;
        bool const low_follows = at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 && utf16[at + 1] < 0xE000;
        if (high && low_follows)
            unit = 0x10000 + ((unit - 0xD800) << 10) + (utf16[++at] - 0xDC00);
        else if (unit >= 0xD800 && unit < 0xE000)
            unit = tovi::utf8::replacement_character;
        tovi::utf8::encode(unit, out);
    }
    return out;
}

std::optional<std::string> system_text(std::uint32_t code)
{
    wchar_t* buffer = nullptr;
    auto const length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty())
        return std::nullopt;
    return to_utf8(text);
}

std::string hex_code(std::uint32_t code)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", code);
    return hex;
}

std::string system_message(std::uint32_t code)
{
    return system_text(code).value_or("Unknown error (" + hex_code(code) + ")");
}

tovi::Error system_error(std::string_view what, std::uint32_t code)
{
    return tovi::Error(std::string(what) + ": " + system_message(code));
}

tovi::Error last_error(std::string_view what) { return system_error(what, GetLastError()); }

}  // namespace os::win32
