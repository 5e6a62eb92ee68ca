#pragma once
// Text helpers of the web UI's session commands (their bodies are Dictation's methods).

#include <string>
#include <string_view>

namespace tovi::dictation {

// Every Unicode White_Space character off both ends.
std::string trim_white_space(std::string_view text);

}  // namespace tovi::dictation
