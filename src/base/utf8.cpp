#include "base/utf8.h"

#include <cstdint>

namespace tovi {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

struct LeadByte {
    std::size_t length;             // 0: not a lead byte
    std::uint8_t second_low = 0x80; // allowed range of the second byte; narrower ranges exclude
    std::uint8_t second_high = 0xBF;// overlong forms, surrogates and code points past U+10FFFF
};

LeadByte classify(std::uint8_t lead)
{
    if (lead < 0x80) return {1};
    if (lead >= 0xC2 && lead <= 0xDF) return {2};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0};
}

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto const lead = classify(static_cast<std::uint8_t>(bytes[at]));
        // Walk the longest prefix that could still be a valid sequence; a complete one is copied,
        // an incomplete or broken one becomes a single U+FFFD.
        std::size_t length = lead.length == 0 ? 0 : 1;
        while (length > 0 && length < lead.length && at + length < bytes.size()) {
            auto const next = static_cast<std::uint8_t>(bytes[at + length]);
            bool const fits = length == 1 ? next >= lead.second_low && next <= lead.second_high
                                          : next >= 0x80 && next <= 0xBF;
            if (!fits) break;
            ++length;
        }
        if (length > 0 && length == lead.length) {
            text.append(bytes.substr(at, length));
            at += length;
        } else {
            text.append(replacement);
            at += length == 0 ? 1 : length;
        }
    }
    return text;
}

}  // namespace tovi
