#pragma once
// What a later launch sends the first instance, and what it hears back. The message is JSON:
// {"args": [...], "cwd": "..."}; the answer is "ok" once the first instance has taken the launch,
// or "refused: <why>".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::framework::plugins {

// The most a launch may hand over.
inline constexpr std::size_t launch_message_limit = 1024 * 1024;
inline constexpr std::string_view launch_taken = "ok";
inline constexpr std::string_view launch_refused = "refused: ";

struct Launch {
    std::vector<std::string> args;
    std::string cwd;
};

std::string launch_message(Launch const& launch);
// None when the message is not a launch: not JSON, or without its list of arguments. Arguments
// that are not text are left out.
std::optional<Launch> parse_launch(std::string_view message);

}  // namespace tovi::framework::plugins
