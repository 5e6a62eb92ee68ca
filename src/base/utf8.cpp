#include "base/utf8.h"

#include <cstdint>

namespace tovi {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

struct LeadByte {
    std::size_t length;               // 0: not a lead byte
    std::uint8_t second_low = 0x80;   // allowed range of the second byte; narrower ranges exclude
    std::uint8_t second_high = 0xBF;  // overlong forms, surrogates and code points past U+10FFFF
};

LeadByte classify(std::uint8_t lead)
{
    if (lead < 0x80)
        return {1};
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2};
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF};
    if (lead == 0xED)
        return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F};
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
            bool const fits =
                length == 1 ? next >= lead.second_low && next <= lead.second_high : next >= 0x80 && next <= 0xBF;
            if (!fits)
                break;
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

namespace utf8 {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The length of the valid sequence at `at`; 0 when it is broken or cut.
std::size_t valid_length(std::string_view bytes, std::size_t at)
{
    auto const lead = classify(static_cast<std::uint8_t>(bytes[at]));
    if (lead.length == 0 || at + lead.length > bytes.size())
        return 0;
    for (std::size_t k = 1; k < lead.length; ++k) {
        auto const next = static_cast<std::uint8_t>(bytes[at + k]);
        bool const fits = k == 1 ? next >= lead.second_low && next <= lead.second_high : next >= 0x80 && next <= 0xBF;
        if (!fits)
            return 0;
    }
    return lead.length;
}

}  // namespace

Decoded decode(std::string_view text, std::size_t at)
{
    auto const length = valid_length(text, at);
    if (length == 0)
        return {replacement_character, 1};
    auto const lead = static_cast<unsigned char>(text[at]);
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return {code, length};
}

void encode(char32_t code, std::string& out)
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = replacement_character;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::size_t count(std::string_view text)
{
    std::size_t chars = 0;
    for (char byte : text)
        chars += is_continuation(byte) ? 0 : 1;
    return chars;
}

bool is_valid(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        auto const length = valid_length(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string_view truncate(std::string_view text, std::size_t max_chars)
{
    std::size_t chars = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (is_continuation(text[at]))
            continue;
        if (chars == max_chars)
            return text.substr(0, at);
        ++chars;
    }
    return text;
}

std::string_view truncate_bytes(std::string_view text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return text;
    auto cut = max_bytes;
    while (cut > 0 && is_continuation(text[cut]))
        --cut;
    return text.substr(0, cut);
}

}  // namespace utf8
}  // namespace tovi
