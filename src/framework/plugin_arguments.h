#pragma once
// Reading a plugin command's named arguments, shared by every plugin so that a page gets one kind
// of argument error: "invalid args `<key>` for command `<command>`: <reason>". Any thread.

#include "framework/app.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::framework {

std::string argument_error(Invoke const& call, std::string_view key, std::string_view reason);

// A missing or null optional argument is none; any other type is an argument error.
std::expected<std::string, std::string> text_argument(Invoke const& call, std::string_view key);
std::expected<std::optional<std::string>, std::string> optional_text(Json const& object, Invoke const& call,
                                                                     std::string_view key);
std::expected<std::optional<bool>, std::string> optional_bool(Json const& object, Invoke const& call,
                                                              std::string_view key);

// The answer to a resource id (rid) the plugin does not hold, or no longer.
std::string invalid_rid(std::uint64_t rid);

}  // namespace tovi::framework
