#pragma once
// Text conversions the simulated desktop needs: applications edit text by characters, Windows
// counts UTF-16 units.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovi::sim {

std::u32string to_u32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);
// Cuts `utf8` to what fits a buffer of `capacity` UTF-16 units with its terminating null; a
// surrogate pair cut in half leaves U+FFFD, as its lone first half reads.
std::string fit_utf16_buffer(std::string_view utf8, std::size_t capacity);

}  // namespace tovi::sim
