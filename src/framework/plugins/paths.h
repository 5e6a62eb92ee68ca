#pragma once
// Paths from and to the UTF-8 text that pages send and receive, whatever the system's narrow
// encoding is.

#include <filesystem>
#include <string>
#include <string_view>

namespace tovi::framework::plugins {

inline std::filesystem::path utf8_path(std::string_view text)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<char8_t const*>(text.data()), text.size()));
}

inline std::string utf8_text(std::filesystem::path const& path)
{
    auto const text = path.generic_u8string();
    return {reinterpret_cast<char const*>(text.data()), text.size()};
}

}  // namespace tovi::framework::plugins
