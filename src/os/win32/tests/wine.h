#pragma once
// Whether the tests run under Wine, and which: what Wine does not implement is skipped by name.

#include <windows.h>

#include <optional>
#include <string>

namespace tovi::os::win32::test {

// Wine's version ("8.0"); none on Windows.
inline std::optional<std::string> wine_version()
{
    using Version = char const*(__cdecl*)();
    auto const version = reinterpret_cast<Version>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    if (!version)
        return std::nullopt;
    return std::string(version());
}

}  // namespace tovi::os::win32::test
