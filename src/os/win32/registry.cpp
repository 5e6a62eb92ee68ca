#include "os/win32/registry.h"

#include "os/win32/system_error.h"

#include <windows.h>

namespace tovi::os::win32::registry {
namespace {

std::expected<void, std::error_code> checked(LSTATUS status, bool missing_is_fine = false)
{
    if (status == ERROR_SUCCESS || (missing_is_fine && status == ERROR_FILE_NOT_FOUND))
        return {};
    return std::unexpected(system_error(static_cast<unsigned long>(status)));
}

wchar_t const* value_name(std::wstring const& name) { return name.empty() ? nullptr : name.c_str(); }

}  // namespace

std::expected<void, std::error_code> set_string(std::wstring const& key, std::wstring const& name,
                                                std::wstring const& value)
{
    auto const bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return checked(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), value_name(name), REG_SZ, value.c_str(), bytes));
}

std::expected<std::optional<std::wstring>, std::error_code> string_value(std::wstring const& key,
                                                                         std::wstring const& name)
{
    DWORD bytes = 0;
    auto status = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value_name(name),
                               RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr, &bytes);
    std::wstring value;
    // The value may grow between the two calls.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        value.resize(bytes / sizeof(wchar_t) + 1);
        bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        status = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value_name(name),
                              RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value.data(), &bytes);
        if (status == ERROR_SUCCESS) {
            value.resize(bytes / sizeof(wchar_t));
            while (!value.empty() && value.back() == L'\0')
                value.pop_back();
            return value;
        }
    }
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    return std::unexpected(system_error(static_cast<unsigned long>(status)));
}

std::optional<unsigned char> first_byte(std::wstring const& key, std::wstring const& name)
{
    unsigned char data[64] = {};
    DWORD bytes = sizeof data;
    auto const status =
        RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value_name(name), RRF_RT_REG_BINARY, nullptr, data, &bytes);
    if ((status != ERROR_SUCCESS && status != ERROR_MORE_DATA) || bytes == 0)
        return std::nullopt;
    return data[0];
}

std::expected<void, std::error_code> remove_value(std::wstring const& key, std::wstring const& name)
{
    return checked(RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), value_name(name)), true);
}

std::expected<void, std::error_code> remove_tree(std::wstring const& key)
{
    return checked(RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()), true);
}

}  // namespace tovi::os::win32::registry
