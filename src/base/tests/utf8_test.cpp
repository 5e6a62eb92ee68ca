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
        {"multi-byte", "gr\xC3\xBC\xC3\x9F \xE4\xBD\xA0 \xF0\x9F\x98\x80", "gr\xC3\xBC\xC3\x9F \xE4\xBD\xA0 \xF0\x9F\x98\x80"},
        {"lone continuation", "a\x80" "b", "a\xEF\xBF\xBD" "b"},
        {"truncated at end", "a\xE4\xBD", "a\xEF\xBF\xBD"},
        {"truncated before ascii", "\xE4\xBD" "a", "\xEF\xBF\xBD" "a"},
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

}  // namespace tovi
