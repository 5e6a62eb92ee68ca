#include "api/strict_json.h"

#include "base/utf8.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tovi::api::json {
namespace {

constexpr std::string_view eof_value = "EOF while parsing a value";
constexpr std::string_view eof_list = "EOF while parsing a list";
constexpr std::string_view eof_object = "EOF while parsing an object";
constexpr std::string_view eof_string = "EOF while parsing a string";
constexpr std::string_view expected_colon = "expected `:`";
constexpr std::string_view expected_list_comma = "expected `,` or `]`";
constexpr std::string_view expected_object_comma = "expected `,` or `}`";
constexpr std::string_view expected_ident = "expected ident";
constexpr std::string_view expected_value = "expected value";
constexpr std::string_view invalid_escape = "invalid escape";
constexpr std::string_view invalid_number = "invalid number";
constexpr std::string_view number_out_of_range = "number out of range";
constexpr std::string_view invalid_code_point = "invalid unicode code point";
constexpr std::string_view control_character = "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view key_must_be_string = "key must be a string";
constexpr std::string_view lone_surrogate = "lone leading surrogate in hex escape";
constexpr std::string_view end_of_hex_escape = "unexpected end of hex escape";
constexpr std::string_view trailing_comma = "trailing comma";
constexpr std::string_view trailing_characters = "trailing characters";
constexpr std::string_view recursion_limit = "recursion limit exceeded";
constexpr std::string_view no_string_or_int = "data did not match any variant of untagged enum StringOrInt";

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Shortest decimal digits that read back as `value`, written out without an exponent, as the
// service client's messages describe floating-point values.
std::string describe_float(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto const end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string_view text(buffer, end - buffer);
    std::string sign;
    if (text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    auto const e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    std::string out;
    int const point = exponent + 1;  // digits before the decimal point
    if (point <= 0)
        out = "0." + std::string(-point, '0') + digits;
    else if (point >= static_cast<int>(digits.size()))
        out = digits + std::string(point - digits.size(), '0');
    else
        out = digits.substr(0, point) + "." + digits.substr(point);
    if (out.find('.') == std::string::npos)
        out += ".0";
    return sign + out;
}

}  // namespace

std::string debug_quoted(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f)
                out += fmt::format("\\u{{{:x}}}", c);
            else
                out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string ReadError::text() const
{
    if (!positioned())
        return message;
    return fmt::format("{} at line {} column {}", message, line, column);
}

std::string positional_expectation(std::string_view expectation, std::size_t fields)
{
    return fmt::format("{} with {} element{}", expectation, fields, fields == 1 ? "" : "s");
}

// What a number turned out to be, as the messages describe it.
struct Reader::Number {
    enum class Kind { Unsigned, Signed, Float } kind = Kind::Unsigned;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double float_value = 0;

    std::string describe() const
    {
        switch (kind) {
        case Kind::Unsigned: return fmt::format("integer `{}`", unsigned_value);
        case Kind::Signed: return fmt::format("integer `{}`", signed_value);
        case Kind::Float: break;
        }
        return fmt::format("floating point `{}`", describe_float(float_value));
    }
};

std::optional<unsigned char> Reader::peek() const
{
    if (m_index < m_bytes.size())
        return static_cast<unsigned char>(m_bytes[m_index]);
    return std::nullopt;
}

unsigned char Reader::peek_or_null() const { return peek().value_or('\0'); }

std::optional<unsigned char> Reader::parse_whitespace()
{
    for (;;) {
        auto const c = peek();
        if (!c || (*c != ' ' && *c != '\n' && *c != '\t' && *c != '\r'))
            return c;
        eat();
    }
}

ReadError Reader::placed_at(std::size_t index, std::string message) const
{
    ReadError failure{std::move(message), 1, 0};
    for (std::size_t i = 0; i < index; ++i) {
        if (m_bytes[i] == '\n') {
            ++failure.line;
            failure.column = 0;
        } else {
            ++failure.column;
        }
    }
    return failure;
}

ReadError Reader::error(std::string message) const { return placed_at(m_index, std::move(message)); }

ReadError Reader::peek_error(std::string message) const
{
    return placed_at(std::min(m_index + 1, m_bytes.size()), std::move(message));
}

ReadError Reader::place(ReadError failure) const
{
    if (failure.positioned())
        return failure;
    return error(std::move(failure.message));
}

Read<void> Reader::parse_ident(std::string_view rest)
{
    for (char expected : rest) {
        if (m_index >= m_bytes.size())
            return std::unexpected(error(std::string(eof_value)));
        if (m_bytes[m_index++] != expected)
            return std::unexpected(error(std::string(expected_ident)));
    }
    return {};
}

Read<Reader::Number> Reader::parse_integer(bool positive, bool want_value)
{
    auto const start = m_index;
    if (m_index >= m_bytes.size())
        return std::unexpected(error(std::string(eof_value)));
    auto const first = static_cast<unsigned char>(m_bytes[m_index++]);
    if (first == '0') {
        if (is_digit(peek_or_null()))
            return std::unexpected(peek_error(std::string(invalid_number)));
        return parse_number_tail(start, positive, want_value, false);
    }
    if (!is_digit(first))
        return std::unexpected(error(std::string(invalid_number)));
    std::uint64_t significand = first - '0';
    bool overflowed = false;
    while (is_digit(peek_or_null())) {
        auto const digit = static_cast<std::uint64_t>(peek_or_null() - '0');
        if (!overflowed && significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            overflowed = true;
        if (!overflowed)
            significand = significand * 10 + digit;
        eat();
    }
    return parse_number_tail(start, positive, want_value, overflowed);
}

// After the integer digits: an optional fraction and exponent, then the value itself.
Read<Reader::Number> Reader::parse_number_tail(std::size_t start, bool positive, bool want_value, bool overflowed)
{
    bool is_float = overflowed;
    if (peek_or_null() == '.') {
        eat();
        bool any = false;
        while (is_digit(peek_or_null())) {
            eat();
            any = true;
        }
        if (!any)
            return std::unexpected(peek_error(std::string(peek() ? invalid_number : eof_value)));
        is_float = true;
    }
    if (peek_or_null() == 'e' || peek_or_null() == 'E') {
        eat();
        if (peek_or_null() == '+' || peek_or_null() == '-')
            eat();
        if (m_index >= m_bytes.size())
            return std::unexpected(error(std::string(eof_value)));
        if (!is_digit(static_cast<unsigned char>(m_bytes[m_index++])))
            return std::unexpected(error(std::string(invalid_number)));
        while (is_digit(peek_or_null()))
            eat();
        is_float = true;
    }
    Number number;
    if (!want_value)
        return number;
    std::string const digits(m_bytes.substr(start, m_index - start));
    if (is_float) {
        number.kind = Number::Kind::Float;
        number.float_value = std::strtod(digits.c_str(), nullptr);
        if (std::isinf(number.float_value))
            return std::unexpected(error(std::string(number_out_of_range)));
        if (!positive)
            number.float_value = -number.float_value;
        return number;
    }
    auto const magnitude = std::strtoull(digits.c_str(), nullptr, 10);
    if (positive) {
        number.unsigned_value = magnitude;
        return number;
    }
    // -0 and magnitudes beyond the signed range are floating point, as the wire's readers treat them.
    if (magnitude == 0 || magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
        number.kind = Number::Kind::Float;
        number.float_value = -static_cast<double>(magnitude);
        return number;
    }
    number.kind = Number::Kind::Signed;
    number.signed_value = static_cast<std::int64_t>(0 - magnitude);
    return number;
}

Read<Reader::Number> Reader::parse_signed_number(bool want_value)
{
    if (peek_or_null() == '-') {
        eat();
        return parse_integer(false, want_value);
    }
    return parse_integer(true, want_value);
}

Read<std::uint16_t> Reader::decode_hex_escape()
{
    if (m_bytes.size() - m_index < 4) {
        m_index = m_bytes.size();
        return std::unexpected(error(std::string(eof_string)));
    }
    std::uint16_t value = 0;
    auto const digits = m_bytes.substr(m_index, 4);
    m_index += 4;
    for (char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::unexpected(error(std::string(invalid_escape)));
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}

// After a backslash. `out` is null when the string is only skipped.
Read<void> Reader::parse_escape(std::string* out)
{
    if (m_index >= m_bytes.size())
        return std::unexpected(error(std::string(eof_string)));
    char const c = m_bytes[m_index++];
    char simple = 0;
    switch (c) {
    case '"': simple = '"'; break;
    case '\\': simple = '\\'; break;
    case '/': simple = '/'; break;
    case 'b': simple = '\b'; break;
    case 'f': simple = '\f'; break;
    case 'n': simple = '\n'; break;
    case 'r': simple = '\r'; break;
    case 't': simple = '\t'; break;
    case 'u': break;
    default: return std::unexpected(error(std::string(invalid_escape)));
    }
    if (simple) {
        if (out)
            *out += simple;
        return {};
    }
    auto unit = decode_hex_escape();
    if (!unit)
        return std::unexpected(std::move(unit.error()));
    if (!out)
        return {};
    auto n = *unit;
    if (n >= 0xDC00 && n <= 0xDFFF)
        return std::unexpected(error(std::string(lone_surrogate)));
    if (n < 0xD800 || n > 0xDBFF) {
        utf8::encode(n, *out);
        return {};
    }
    // A leading surrogate must be followed by an escaped trailing one.
    for (char expected : {'\\', 'u'}) {
        if (m_index >= m_bytes.size())
            return std::unexpected(error(std::string(eof_string)));
        if (m_bytes[m_index++] != expected)
            return std::unexpected(error(std::string(end_of_hex_escape)));
    }
    auto trailing = decode_hex_escape();
    if (!trailing)
        return std::unexpected(std::move(trailing.error()));
    if (*trailing < 0xDC00 || *trailing > 0xDFFF)
        return std::unexpected(error(std::string(lone_surrogate)));
    utf8::encode(((static_cast<char32_t>(n - 0xD800) << 10) | (*trailing - 0xDC00)) + 0x10000, *out);
    return {};
}

// After the opening quote. Strings that are read must be UTF-8; the check comes at the closing quote.
Read<std::string> Reader::parse_str()
{
    std::string out;
    for (;;) {
        if (m_index >= m_bytes.size())
            return std::unexpected(error(std::string(eof_string)));
        auto const c = static_cast<unsigned char>(m_bytes[m_index]);
        if (c == '"') {
            ++m_index;
            if (!utf8::is_valid(out))
                return std::unexpected(error(std::string(invalid_code_point)));
            return out;
        }
        if (c == '\\') {
            ++m_index;
            if (auto escape = parse_escape(&out); !escape)
                return std::unexpected(std::move(escape.error()));
            continue;
        }
        ++m_index;
        if (c < 0x20)
            return std::unexpected(error(std::string(control_character)));
        out += static_cast<char>(c);
    }
}

Read<void> Reader::ignore_str()
{
    for (;;) {
        if (m_index >= m_bytes.size())
            return std::unexpected(error(std::string(eof_string)));
        auto const c = static_cast<unsigned char>(m_bytes[m_index]);
        if (c == '"') {
            ++m_index;
            return {};
        }
        if (c == '\\') {
            ++m_index;
            if (auto escape = parse_escape(nullptr); !escape)
                return escape;
            continue;
        }
        if (c < 0x20)
            return std::unexpected(error(std::string(control_character)));
        ++m_index;
    }
}

ReadError Reader::invalid_type(std::string_view expected)
{
    auto const c = peek_or_null();
    std::string found;
    if (c == 'n' || c == 't' || c == 'f') {
        eat();
        auto const rest = c == 'n'   ? std::string_view("ull")
                          : c == 't' ? std::string_view("rue")
                                     : std::string_view("alse");
        if (auto ident = parse_ident(rest); !ident)
            return ident.error();
        found = c == 'n' ? "null" : c == 't' ? "boolean `true`" : "boolean `false`";
    } else if (c == '-' || is_digit(c)) {
        auto number = parse_signed_number(true);
        if (!number)
            return number.error();
        found = number->describe();
    } else if (c == '"') {
        eat();
        auto text = parse_str();
        if (!text)
            return text.error();
        found = "string " + debug_quoted(*text);
    } else if (c == '[') {
        found = "sequence";
    } else if (c == '{') {
        found = "map";
    } else {
        return peek_error(std::string(expected_value));
    }
    return error(fmt::format("invalid type: {}, expected {}", found, expected));
}

// The number that comes next where a field of `type` ("i32", "u64") is read.
Read<Reader::Number> Reader::read_integer(std::string_view type)
{
    auto const c = parse_whitespace();
    if (!c)
        return std::unexpected(peek_error(std::string(eof_value)));
    if (*c != '-' && !is_digit(*c))
        return std::unexpected(invalid_type(type));
    return parse_signed_number(true);
}

Read<std::int32_t> Reader::read_i32()
{
    auto number = read_integer("i32");
    if (!number)
        return std::unexpected(std::move(number.error()));
    using Kind = Number::Kind;
    if (number->kind == Kind::Float)
        return std::unexpected(error("invalid type: " + number->describe() + ", expected i32"));
    bool const fits =
        number->kind == Kind::Unsigned
            ? number->unsigned_value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
            : number->signed_value >= std::numeric_limits<std::int32_t>::min();
    if (!fits)
        return std::unexpected(error("invalid value: " + number->describe() + ", expected i32"));
    return number->kind == Kind::Unsigned ? static_cast<std::int32_t>(number->unsigned_value)
                                          : static_cast<std::int32_t>(number->signed_value);
}

Read<std::uint64_t> Reader::read_u64()
{
    auto number = read_integer("u64");
    if (!number)
        return std::unexpected(std::move(number.error()));
    switch (number->kind) {
    case Number::Kind::Unsigned: return number->unsigned_value;
    case Number::Kind::Signed: return std::unexpected(error("invalid value: " + number->describe() + ", expected u64"));
    case Number::Kind::Float: break;
    }
    return std::unexpected(error("invalid type: " + number->describe() + ", expected u64"));
}

Read<std::string> Reader::read_string()
{
    auto const c = parse_whitespace();
    if (!c)
        return std::unexpected(peek_error(std::string(eof_value)));
    if (*c != '"')
        return std::unexpected(invalid_type("a string"));
    eat();
    return parse_str();
}

Read<bool> Reader::read_bool()
{
    auto const c = parse_whitespace();
    if (!c)
        return std::unexpected(peek_error(std::string(eof_value)));
    if (*c != 't' && *c != 'f')
        return std::unexpected(invalid_type("a boolean"));
    eat();
    if (auto ident = parse_ident(*c == 't' ? "rue" : "alse"); !ident)
        return std::unexpected(std::move(ident.error()));
    return *c == 't';
}

Read<bool> Reader::take_null()
{
    if (parse_whitespace() != 'n')
        return false;
    eat();
    if (auto ident = parse_ident("ull"); !ident)
        return std::unexpected(std::move(ident.error()));
    return true;
}

Read<void> Reader::enter()
{
    if (--m_remaining_depth == 0) {
        ++m_remaining_depth;
        return std::unexpected(peek_error(std::string(recursion_limit)));
    }
    return {};
}

Read<void> Reader::end_map()
{
    auto const c = parse_whitespace();
    if (c == '}') {
        eat();
        return {};
    }
    if (!c)
        return std::unexpected(peek_error(std::string(eof_object)));
    return std::unexpected(peek_error(std::string(c == ',' ? trailing_comma : trailing_characters)));
}

Read<void> Reader::end_seq()
{
    auto const c = parse_whitespace();
    if (c == ']') {
        eat();
        return {};
    }
    if (!c)
        return std::unexpected(peek_error(std::string(eof_list)));
    if (c == ',') {
        eat();
        bool const closes = parse_whitespace() == ']';
        return std::unexpected(peek_error(std::string(closes ? trailing_comma : trailing_characters)));
    }
    return std::unexpected(peek_error(std::string(trailing_characters)));
}

Read<void> Reader::end()
{
    if (parse_whitespace())
        return std::unexpected(peek_error(std::string(trailing_characters)));
    return {};
}

// Steps over the comma before an object's next key or a list's next element; answers the entry's
// first byte, or nothing at the closing bracket.
Read<std::optional<unsigned char>> Reader::next_entry(bool& first, unsigned char close, std::string_view eof,
                                                      std::string_view expected_comma)
{
    auto c = parse_whitespace();
    if (c == close)
        return std::optional<unsigned char>{};
    if (!c)
        return std::unexpected(peek_error(std::string(eof)));
    if (c == ',' && !first) {
        eat();
        c = parse_whitespace();
    } else if (first) {
        first = false;
    } else {
        return std::unexpected(peek_error(std::string(expected_comma)));
    }
    if (!c)
        return std::unexpected(peek_error(std::string(eof_value)));
    if (*c == close)
        return std::unexpected(peek_error(std::string(trailing_comma)));
    return c;
}

Read<std::optional<std::string>> Reader::next_key(bool& first)
{
    auto c = next_entry(first, '}', eof_object, expected_object_comma);
    if (!c)
        return std::unexpected(std::move(c.error()));
    if (!*c)
        return std::optional<std::string>{};
    if (**c != '"')
        return std::unexpected(peek_error(std::string(key_must_be_string)));
    eat();
    auto key = parse_str();
    if (!key)
        return std::unexpected(std::move(key.error()));
    return std::optional<std::string>(std::move(*key));
}

Read<void> Reader::object_colon()
{
    auto const c = parse_whitespace();
    if (c == ':') {
        eat();
        return {};
    }
    return std::unexpected(peek_error(std::string(c ? expected_colon : eof_object)));
}

Read<bool> Reader::next_element(bool& first)
{
    auto c = next_entry(first, ']', eof_list, expected_list_comma);
    if (!c)
        return std::unexpected(std::move(c.error()));
    return c->has_value();
}

// Skipped values are checked for well-formedness only: no depth limit, strings not decoded.
Read<void> Reader::ignore_value()
{
    std::string open;  // the brackets around the value being skipped, innermost last
    for (;;) {
        auto const c = parse_whitespace();
        if (!c)
            return std::unexpected(peek_error(std::string(eof_value)));
        bool opened = false;
        switch (*c) {
        case 'n':
            eat();
            if (auto r = parse_ident("ull"); !r)
                return r;
            break;
        case 't':
            eat();
            if (auto r = parse_ident("rue"); !r)
                return r;
            break;
        case 'f':
            eat();
            if (auto r = parse_ident("alse"); !r)
                return r;
            break;
        case '"':
            eat();
            if (auto r = ignore_str(); !r)
                return r;
            break;
        case '[':
        case '{':
            eat();
            open += static_cast<char>(*c);
            opened = true;
            break;
        default:
            if (*c != '-' && !is_digit(*c))
                return std::unexpected(peek_error(std::string(expected_value)));
            if (auto number = parse_signed_number(false); !number)
                return std::unexpected(std::move(number.error()));
        }
        // Close what ends here, then stand before the next element or key.
        bool accept_comma = !opened;
        for (;;) {
            if (open.empty())
                return {};
            char const frame = open.back();
            auto const next = parse_whitespace();
            if (!next)
                return std::unexpected(peek_error(std::string(frame == '[' ? eof_list : eof_object)));
            if (*next == ',' && accept_comma) {
                eat();
                break;
            }
            if ((*next == ']' && frame == '[') || (*next == '}' && frame == '{')) {
                eat();
                open.pop_back();
                accept_comma = true;
                continue;
            }
            if (accept_comma)
                return std::unexpected(
                    peek_error(std::string(frame == '[' ? expected_list_comma : expected_object_comma)));
            break;
        }
        if (open.back() == '{') {
            auto const quote = parse_whitespace();
            if (!quote)
                return std::unexpected(peek_error(std::string(eof_object)));
            if (*quote != '"')
                return std::unexpected(peek_error(std::string(key_must_be_string)));
            eat();
            if (auto key = ignore_str(); !key)
                return key;
            if (auto colon = object_colon(); !colon)
                return colon;
        }
    }
}

Read<nlohmann::ordered_json> Reader::read_any()
{
    auto const c = parse_whitespace();
    if (!c)
        return std::unexpected(peek_error(std::string(eof_value)));
    switch (*c) {
    case 'n':
    case 't':
    case 'f': {
        eat();
        auto const rest = *c == 'n'   ? std::string_view("ull")
                          : *c == 't' ? std::string_view("rue")
                                      : std::string_view("alse");
        if (auto ident = parse_ident(rest); !ident)
            return std::unexpected(std::move(ident.error()));
        if (*c == 'n')
            return nlohmann::ordered_json(nullptr);
        return nlohmann::ordered_json(*c == 't');
    }
    case '"': {
        eat();
        auto text = parse_str();
        if (!text)
            return std::unexpected(std::move(text.error()));
        return nlohmann::ordered_json(std::move(*text));
    }
    case '[': {
        auto visit = [](Reader& r) -> Read<nlohmann::ordered_json> {
            auto items = nlohmann::ordered_json::array();
            bool first = true;
            for (;;) {
                auto more = r.next_element(first);
                if (!more)
                    return std::unexpected(std::move(more.error()));
                if (!*more)
                    return items;
                auto item = r.read_any();
                if (!item)
                    return item;
                items.push_back(std::move(*item));
            }
        };
        return read_container<nlohmann::ordered_json>(*this, visit, &Reader::end_seq);
    }
    case '{': {
        auto visit = [](Reader& r) -> Read<nlohmann::ordered_json> {
            auto members = nlohmann::ordered_json::object();
            bool first = true;
            for (;;) {
                auto key = r.next_key(first);
                if (!key)
                    return std::unexpected(std::move(key.error()));
                if (!*key)
                    return members;
                if (auto colon = r.object_colon(); !colon)
                    return std::unexpected(std::move(colon.error()));
                auto value = r.read_any();
                if (!value)
                    return value;
                members[**key] = std::move(*value);
            }
        };
        return read_container<nlohmann::ordered_json>(*this, visit, &Reader::end_map);
    }
    default: break;
    }
    if (*c != '-' && !is_digit(*c))
        return std::unexpected(peek_error(std::string(expected_value)));
    auto number = parse_signed_number(true);
    if (!number)
        return std::unexpected(std::move(number.error()));
    switch (number->kind) {
    case Number::Kind::Unsigned: return nlohmann::ordered_json(number->unsigned_value);
    case Number::Kind::Signed: return nlohmann::ordered_json(number->signed_value);
    case Number::Kind::Float: break;
    }
    return nlohmann::ordered_json(number->float_value);
}

Read<StringOrInt> read_string_or_int(Reader& reader)
{
    auto value = reader.read_any();
    if (!value)
        return std::unexpected(std::move(value.error()));
    if (value->is_string())
        return StringOrInt{value->get<std::string>()};
    if (value->is_number_integer()) {
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::unexpected(ReadError{std::string(no_string_or_int)});
        return StringOrInt{std::to_string(value->get<std::int64_t>())};
    }
    return std::unexpected(ReadError{std::string(no_string_or_int)});
}

}  // namespace tovi::api::json
