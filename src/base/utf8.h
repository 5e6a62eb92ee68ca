#pragma once
// Text that leaves the process (JSON, the web UI, the log) must be valid UTF-8; file names and
// clipboard bytes need not be. The one set of UTF-8 helpers every module uses.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovi {

// Each maximal invalid sequence becomes U+FFFD, as the usual lossy conversions do.
std::string replace_invalid_utf8(std::string_view bytes);

namespace utf8 {

inline constexpr char32_t replacement_character = 0xFFFD;

struct Decoded {
    char32_t code_point;
    std::size_t length;  // bytes taken, at least 1
};

// The code point that starts at byte `at` (< text.size()); a broken or cut sequence decodes as
// U+FFFD of length 1, so a walk over any bytes always moves on.
Decoded decode(std::string_view text, std::size_t at);
// Appends the code point's UTF-8 form.
void encode(char32_t code_point, std::string& out);
// Characters: the bytes that do not continue a sequence.
std::size_t count(std::string_view text);
// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool is_valid(std::string_view bytes);
// The longest prefix of at most `max_chars` characters.
std::string_view truncate(std::string_view text, std::size_t max_chars);
// The longest prefix of at most `max_bytes` bytes that does not cut a character.
std::string_view truncate_bytes(std::string_view text, std::size_t max_bytes);

}  // namespace utf8
}  // namespace tovi
