#include "os/sim/text.h"

#include "base/utf8.h"

namespace sim {

std::u32string to_u32(std::string_view utf8)
{
    std::string const valid = tovi::replace_invalid_utf8(utf8);
    std::u32string out;
    for (std::size_t i = 0; i < valid.size();) {
        auto const byte = static_cast<unsigned char>(valid[i]);
        int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? byte : length == 2 ? (byte & 0x1F) : length == 3 ? (byte & 0x0F) : (byte & 0x07);
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

std::string to_utf8(std::u32string_view text)
{
    std::string out;
    for (char32_t code : text) {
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
    return out;
}

std::string fit_utf16_buffer(std::string_view utf8, std::size_t capacity)
{
    if (capacity == 0)
        return {};
    std::u32string const text = to_u32(utf8);
    std::size_t units = 0;
    std::size_t kept = 0;
    for (char32_t code : text) {
        std::size_t const width = code >= 0x10000 ? 2 : 1;
        if (units + width > capacity - 1)
            break;
        units += width;
        ++kept;
    }
    return to_utf8(std::u32string_view(text).substr(0, kept));
}

}  // namespace sim
