#pragma once
// The process environment as the Linux services read it. Tests pass their own.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tovi::os::lnx {

// Reads one variable; none when unset.
using Environment = std::function<std::optional<std::string>(char const* name)>;

inline std::optional<std::string> process_environment(char const* name)
{
    if (char const* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

// An XDG base directory: the variable when it holds an absolute path (the rules ignore relative
// ones), else `fallback` under $HOME; none without a home.
std::optional<std::filesystem::path> xdg_directory(Environment const& environment, char const* variable,
                                                   std::filesystem::path const& fallback);

}  // namespace tovi::os::lnx
