#pragma once
// The strict reader of the service's answers. Every wire record is read by its declared fields: a
// required field missing, a field given twice (failing as soon as the second key is read), a value
// of the wrong JSON type or trailing characters fail the whole answer, with fixed message texts
// followed by " at line L column C". No JSON library reproduces those texts and positions, so this
// small reader does; everything else in the program uses nlohmann::json.
//
// Pure functions on their input; any thread.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tovi::api::json {

// A text as the reader's messages quote it: in double quotes, with \\, \" and control characters escaped.
std::string debug_quoted(std::string_view text);

struct ReadError {
    std::string message;
    std::size_t line = 0;  // 0 until the reader has placed the failure
    std::size_t column = 0;
    bool positioned() const { return line != 0; }
    // "message at line L column C"
    std::string text() const;
};

template <class T>
using Read = std::expected<T, ReadError>;

// A value the service sends as a string or as an integer, held as text.
struct StringOrInt {
    std::string text;
    friend bool operator==(StringOrInt const&, StringOrInt const&) = default;
};

// One pass over the bytes of an answer, with the positions and messages the service client's
// callers rely on. Records, sequences and StringOrInt are read through read_value<T> below.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    // Skips blanks and answers the next byte without taking it.
    std::optional<unsigned char> parse_whitespace();
    void eat() { ++m_index; }

    ReadError error(std::string message) const;       // placed after the last byte taken
    ReadError peek_error(std::string message) const;  // placed on the next byte
    ReadError place(ReadError failure) const;         // places a failure that has no position yet

    Read<std::int32_t> read_i32();
    Read<std::uint64_t> read_u64();
    Read<std::string> read_string();
    Read<bool> read_bool();
    // Takes a null when one comes next: the reading of an optional field.
    Read<bool> take_null();
    Read<void> ignore_value();
    // Any JSON value, read whole (strings checked, numbers in range, depth limited).
    Read<nlohmann::ordered_json> read_any();

    // The failure for a value that does not fit `expected` ("invalid type: ..., expected ...").
    ReadError invalid_type(std::string_view expected);

    // Containers read into records count against the depth limit.
    Read<void> enter();
    void leave() { ++m_remaining_depth; }
    Read<void> end_map();
    Read<void> end_seq();
    Read<void> end();

    // Map and sequence access; `first` belongs to the caller's loop.
    Read<std::optional<std::string>> next_key(bool& first);
    Read<void> object_colon();
    Read<bool> next_element(bool& first);

private:
    struct Number;
    std::optional<unsigned char> peek() const;
    unsigned char peek_or_null() const;
    Read<std::optional<unsigned char>> next_entry(bool& first, unsigned char close, std::string_view eof,
                                                  std::string_view expected_comma);
    Read<void> parse_ident(std::string_view rest);
    Read<Number> parse_integer(bool positive, bool want_value);
    Read<Number> parse_number_tail(std::size_t start, bool positive, bool want_value, bool overflowed);
    Read<Number> parse_signed_number(bool want_value);
    Read<Number> read_integer(std::string_view type);
    Read<std::string> parse_str();
    Read<void> ignore_str();
    Read<void> parse_escape(std::string* out);
    Read<std::uint16_t> decode_hex_escape();
    ReadError placed_at(std::size_t index, std::string message) const;

    std::string_view m_bytes;
    std::size_t m_index = 0;
    int m_remaining_depth = 128;
};

enum class Presence {
    Required,   // missing fails
    Optional,   // missing or null is absent
    Defaulted,  // missing gives the default; null fails
};

template <class Record>
struct Field {
    std::string_view name;
    Presence presence;
    std::function<Read<void>(Reader&, Record&)> read;
};

template <class T>
Read<T> read_value(Reader& reader);

template <class Record, class T>
Field<Record> required(std::string_view name, T Record::*member)
{
    return {name, Presence::Required, [member](Reader& reader, Record& record) -> Read<void> {
                auto value = read_value<T>(reader);
                if (!value)
                    return std::unexpected(std::move(value.error()));
                record.*member = std::move(*value);
                return {};
            }};
}

template <class Record, class T>
Field<Record> defaulted(std::string_view name, T Record::*member)
{
    auto field = required(name, member);
    field.presence = Presence::Defaulted;
    return field;
}

template <class Record, class T>
Field<Record> optional(std::string_view name, std::optional<T> Record::*member)
{
    return {name, Presence::Optional, [member](Reader& reader, Record& record) -> Read<void> {
                auto null = reader.take_null();
                if (!null)
                    return std::unexpected(std::move(null.error()));
                if (*null) {
                    (record.*member).reset();
                    return {};
                }
                auto value = read_value<T>(reader);
                if (!value)
                    return std::unexpected(std::move(value.error()));
                record.*member = std::move(*value);
                return {};
            }};
}

// A wire record: `static constexpr std::string_view expectation` ("struct X") and
// `static auto const& fields()` listing its fields in declared order.
template <class T>
concept WireRecord = requires
{
    {
        T::expectation
        } -> std::convertible_to<std::string_view>;
    T::fields();
};

std::string positional_expectation(std::string_view expectation, std::size_t fields);

template <WireRecord Record>
Read<Record> visit_map(Reader& reader)
{
    auto const& fields = Record::fields();
    Record record{};
    std::array<bool, std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>> seen{};
    bool first = true;
    for (;;) {
        auto key = reader.next_key(first);
        if (!key)
            return std::unexpected(std::move(key.error()));
        if (!*key)
            break;
        auto const found = std::find_if(fields.begin(), fields.end(), [&](auto const& f) { return f.name == **key; });
        if (found != fields.end() && seen[found - fields.begin()])
            return std::unexpected(ReadError{"duplicate field `" + **key + "`"});
        if (auto colon = reader.object_colon(); !colon)
            return std::unexpected(std::move(colon.error()));
        auto const value = found == fields.end() ? reader.ignore_value() : found->read(reader, record);
        if (!value)
            return std::unexpected(value.error());
        if (found != fields.end())
            seen[found - fields.begin()] = true;
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!seen[i] && fields[i].presence == Presence::Required)
            return std::unexpected(ReadError{"missing field `" + std::string(fields[i].name) + "`"});
    return record;
}

template <WireRecord Record>
Read<Record> visit_seq(Reader& reader)
{
    auto const& fields = Record::fields();
    Record record{};
    bool first = true;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto more = reader.next_element(first);
        if (!more)
            return std::unexpected(std::move(more.error()));
        if (!*more)
            return std::unexpected(ReadError{"invalid length " + std::to_string(i) + ", expected " +
                                             positional_expectation(Record::expectation, fields.size())});
        if (auto value = fields[i].read(reader, record); !value)
            return std::unexpected(value.error());
    }
    return record;
}

// Reads a container with `visit` and closes it, placing a failure the visit left unplaced where
// the reader stands after the closing bracket, as the service client's callers expect.
template <class T, class Visit>
Read<T> read_container(Reader& reader, Visit&& visit, Read<void> (Reader::*close)())
{
    if (auto depth = reader.enter(); !depth)
        return std::unexpected(std::move(depth.error()));
    reader.eat();
    auto value = visit(reader);
    reader.leave();
    auto closed = (reader.*close)();
    if (!value)
        return std::unexpected(reader.place(std::move(value.error())));
    if (!closed)
        return std::unexpected(reader.place(std::move(closed.error())));
    return value;
}

template <WireRecord Record>
Read<Record> read_record(Reader& reader)
{
    auto const peek = reader.parse_whitespace();
    if (!peek)
        return std::unexpected(reader.peek_error("EOF while parsing a value"));
    if (*peek == '[')
        return read_container<Record>(reader, visit_seq<Record>, &Reader::end_seq);
    if (*peek == '{')
        return read_container<Record>(reader, visit_map<Record>, &Reader::end_map);
    return std::unexpected(reader.invalid_type(Record::expectation));
}

template <class Item>
Read<std::vector<Item>> read_sequence(Reader& reader)
{
    auto const peek = reader.parse_whitespace();
    if (!peek)
        return std::unexpected(reader.peek_error("EOF while parsing a value"));
    if (*peek != '[')
        return std::unexpected(reader.invalid_type("a sequence"));
    auto visit = [](Reader& r) -> Read<std::vector<Item>> {
        std::vector<Item> items;
        bool first = true;
        for (;;) {
            auto more = r.next_element(first);
            if (!more)
                return std::unexpected(std::move(more.error()));
            if (!*more)
                return items;
            auto item = read_value<Item>(r);
            if (!item)
                return std::unexpected(std::move(item.error()));
            items.push_back(std::move(*item));
        }
    };
    return read_container<std::vector<Item>>(reader, visit, &Reader::end_seq);
}

Read<StringOrInt> read_string_or_int(Reader& reader);

template <class T>
struct IsVector : std::false_type {
};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
};

template <class T>
Read<T> read_value(Reader& reader)
{
    if constexpr (std::is_same_v<T, std::int32_t>)
        return reader.read_i32();
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return reader.read_u64();
    else if constexpr (std::is_same_v<T, std::string>)
        return reader.read_string();
    else if constexpr (std::is_same_v<T, bool>)
        return reader.read_bool();
    else if constexpr (std::is_same_v<T, StringOrInt>)
        return read_string_or_int(reader);
    else if constexpr (std::is_same_v<T, nlohmann::ordered_json>)
        return reader.read_any();
    else if constexpr (IsVector<T>::value)
        return read_sequence<typename T::value_type>(reader);
    else
        return read_record<T>(reader);
}

// Reads one whole answer: the value, then nothing but blanks up to the end.
template <class T>
Read<T> parse(std::string_view bytes)
{
    Reader reader(bytes);
    auto value = read_value<T>(reader);
    if (!value)
        return value;
    if (auto end = reader.end(); !end)
        return std::unexpected(std::move(end.error()));
    return value;
}

}  // namespace tovi::api::json
