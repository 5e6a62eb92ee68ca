#include "os/sim/text.h"

#include "base/utf8.h"

namespace tovi::sim {

std::u32string to_u32(std::string_view utf8)
{
    std::string const valid = tovi::replace_invalid_utf8(utf8);
    std::u32string out;
    for (std::size_t i = 0; i < valid.size();) {
        auto const [code, length] = tovi::utf8::decode(valid, i);
        out.push_back(code);
        i += length;
    }
    return out;
}

std::string to_utf8(std::u32string_view text)
{
    std::string out;
    for (char32_t code : text)
        tovi::utf8::encode(code, out);
    return out;
}

std::string fit_utf16_buffer(std::string_view utf8, std::size_t capacity)
{
    if (capacity == 0)
        return {};
    std::u32string const text = to_u32(utf8);
    std::size_t units = 0;
    std::size_t kept = 0;
    bool cut_pair = false;
    for (char32_t code : text) {
        std::size_t const width = code >= 0x10000 ? 2 : 1;
        if (units + width > capacity - 1) {
            // Windows copies the pair's first half, which alone is no character.
            cut_pair = units + 1 == capacity - 1;
            break;
        }
        units += width;
        ++kept;
    }
    std::string fitted = to_utf8(std::u32string_view(text).substr(0, kept));
    if (cut_pair)
        tovi::utf8::encode(tovi::utf8::replacement_character, fitted);
    return fitted;
}

}  // namespace tovi::sim
