#include "base/utf8.h"

#include <gtest/gtest.h>

namespace tovi {

TEST(ReplaceInvalidUtf8, KeepsValidTextAndReplacesEachBrokenSequenceOnce)
{
    struct Case {
        std::string_view name, bytes, expected;
    };
    Case const cases[] = {
        {"ascii", "hello", "hello"},
        {"multi-byte", "gr\xC3\xBC\xC3\x9F \xE4\xBD\xA0 \xF0\x9F\x98\x80",
         "gr\xC3\xBC\xC3\x9F \xE4\xBD\xA0 \xF0\x9F\x98\x80"},
        {"lone continuation",
         "a\x80"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"truncated at end", "a\xE4\xBD", "a\xEF\xBF\xBD"},
        {"truncated before ascii",
         "\xE4\xBD"
         "a",
         "\xEF\xBF\xBD"
         "a"},
        {"overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"latin-1 byte", "caf\xE9", "caf\xEF\xBF\xBD"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replace_invalid_utf8(c.bytes), c.expected);
    }
}

TEST(Utf8, DecodesEncodesAndValidates)
{
    struct Case {
        std::string_view name, bytes;
        char32_t first;      // the first code point decoded
        std::size_t length;  // its length in bytes
        bool valid;
    };
    Case const cases[] = {
        {"ascii", "a", U'a', 1, true},
        {"two bytes", "\xC3\xBC", 0xFC, 2, true},
        {"three bytes", "\xE4\xBD\xA0", 0x4F60, 3, true},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"lone continuation", "\x80", 0xFFFD, 1, false},
        {"cut", "\xE4\xBD", 0xFFFD, 1, false},
        {"overlong", "\xC0\xAF", 0xFFFD, 1, false},
        {"surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const decoded = utf8::decode(c.bytes, 0);
        EXPECT_EQ(decoded.code_point, c.first);
        EXPECT_EQ(decoded.length, c.length);
        EXPECT_EQ(utf8::is_valid(c.bytes), c.valid);
        if (c.valid) {
            std::string encoded;
            utf8::encode(c.first, encoded);
            EXPECT_EQ(encoded, c.bytes);
        }
    }
    std::string replaced;
    utf8::encode(0xD800, replaced);  // a surrogate has no UTF-8 form
    EXPECT_EQ(replaced, "\xEF\xBF\xBD");
}

TEST(Utf8, CountsAndCutsWholeCharacters)
{
    std::string_view const text = "a\xC3\xBC\xE4\xBD\xA0\xF0\x9F\x98\x80";  // four characters, ten bytes
    EXPECT_EQ(utf8::count(text), 4u);
    EXPECT_EQ(utf8::truncate(text, 2), "a\xC3\xBC");
    EXPECT_EQ(utf8::truncate(text, 4), text);
    EXPECT_EQ(utf8::truncate(text, 0), "");
    EXPECT_EQ(utf8::truncate_bytes(text, 5), "a\xC3\xBC") << "never inside the three-byte character";
    EXPECT_EQ(utf8::truncate_bytes(text, 6), "a\xC3\xBC\xE4\xBD\xA0");
    EXPECT_EQ(utf8::truncate_bytes(text, 100), text);
}

}  // namespace tovi
