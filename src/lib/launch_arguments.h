#pragma once
// What the core reads from a launch's arguments: the autostart flag and deep links of its own
// URL schemes. Both compare exactly, byte for byte.

#include <span>
#include <string>
#include <string_view>

namespace tovi {

inline constexpr std::string_view autostart_argument = "--autostart";
inline constexpr std::string_view sign_in_scheme = "qorn-tovi";
inline constexpr std::string_view mark_scheme = "tovimark";

bool has_autostart_argument(std::span<std::string const> arguments);
// A link of one of our schemes: the scheme followed by "://".
bool is_deep_link(std::string_view argument);

}  // namespace tovi
