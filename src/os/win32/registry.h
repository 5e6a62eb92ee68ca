#pragma once
// String values under the current user's registry key (HKEY_CURRENT_USER), the few calls the
// start-at-login entry and the URL-scheme registration need. Any thread.

#include <expected>
#include <optional>
#include <string>
#include <system_error>

namespace tovi::os::win32::registry {

// An empty `name` is the key's default value. Creates the key and the keys above it.
std::expected<void, std::error_code> set_string(std::wstring const& key, std::wstring const& name,
                                                std::wstring const& value);
// None when the key or the value does not exist.
std::expected<std::optional<std::wstring>, std::error_code> string_value(std::wstring const& key,
                                                                         std::wstring const& name);
// The first byte of a binary value; none when it does not exist or is empty.
std::optional<unsigned char> first_byte(std::wstring const& key, std::wstring const& name);
// Removing a value or key that does not exist succeeds.
std::expected<void, std::error_code> remove_value(std::wstring const& key, std::wstring const& name);
std::expected<void, std::error_code> remove_tree(std::wstring const& key);

}  // namespace tovi::os::win32::registry
