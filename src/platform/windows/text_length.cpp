#include "platform/windows/text_length.h"

#include "base/utf8.h"

namespace tovi::platform {

std::u16string to_utf16(std::string_view utf8)
{
    std::string const valid = replace_invalid_utf8(utf8);
    std::u16string units;
    for (std::size_t i = 0; i < valid.size();) {
        auto [code, length] = tovi::utf8::decode(valid, i);
        i += length;
        if (code < 0x10000) {
            units.push_back(static_cast<char16_t>(code));
        } else {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
    }
    return units;
}

}  // namespace tovi::platform
