#pragma once
// Writing freedesktop.org desktop entries (.desktop files) and the user's mimeapps.list safely:
// every argument of an Exec line quoted and escaped, no value able to start a line of its own, and
// files replaced atomically.

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::os::lnx {

// One argument of an Exec key, quoted and escaped so that it reaches the program as it is.
// Fails for text that a desktop entry cannot carry (line breaks, control characters).
std::expected<std::string, tovi::Error> exec_argument(std::string_view argument);

// Writes `content` to `path` through a temporary file in the same folder, creating the folder.
std::expected<void, tovi::Error> write_file_atomically(std::filesystem::path const& path, std::string_view content);

// Sets `key`=`value` in `section` of an ini-style text (mimeapps.list), keeping everything else.
std::string set_ini_value(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value);
// The value of `key` in `section`, empty when absent.
std::string ini_value(std::string_view text, std::string_view section, std::string_view key);

}  // namespace tovi::os::lnx
