#include "lib/commands/arguments.h"

#include <fmt/format.h>

#include <limits>

namespace tovi::commands {
namespace {

using nlohmann::json;

std::string invalid_type(json const& found, std::string_view expected)
{
    return fmt::format("invalid type: {}, expected {}", describe_json_value(found), expected);
}

// An integer of type Int, written without fraction or exponent, within Int's range.
template <class Int>
Decoded<Int> read_integer(json const& value, std::string_view expected)
{
    if (value.is_number_unsigned()) {
        auto const number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
            return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", number, expected));
        return static_cast<Int>(number);
    }
    if (value.is_number_integer()) {
        auto const number = value.get<std::int64_t>();
        bool const fits = std::is_unsigned_v<Int>
                              ? number >= 0 && static_cast<std::uint64_t>(number) <= std::numeric_limits<Int>::max()
                              : number >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
                                    number <= static_cast<std::int64_t>(std::numeric_limits<Int>::max());
        if (!fits)
            return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", number, expected));
        return static_cast<Int>(number);
    }
    return std::unexpected(invalid_type(value, expected));
}

template <class T>
Decoded<T> read_value(json const& value);

template <>
Decoded<std::string> read_value(json const& value)
{
    if (!value.is_string())
        return std::unexpected(invalid_type(value, "a string"));
    return value.get<std::string>();
}

template <>
Decoded<bool> read_value(json const& value)
{
    if (!value.is_boolean())
        return std::unexpected(invalid_type(value, "a boolean"));
    return value.get<bool>();
}

template <>
Decoded<double> read_value(json const& value)
{
    if (!value.is_number())
        return std::unexpected(invalid_type(value, "f64"));
    return value.get<double>();
}

template <>
Decoded<std::int32_t> read_value(json const& value)
{
    return read_integer<std::int32_t>(value, "i32");
}
template <>
Decoded<std::uint32_t> read_value(json const& value)
{
    return read_integer<std::uint32_t>(value, "u32");
}
template <>
Decoded<std::uint64_t> read_value(json const& value)
{
    return read_integer<std::uint64_t>(value, "u64");
}

template <>
Decoded<std::vector<std::string>> read_value(json const& value)
{
    if (!value.is_array())
        return std::unexpected(invalid_type(value, "a sequence"));
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (auto const& element : value) {
        auto text = read_value<std::string>(element);
        if (!text)
            return std::unexpected(text.error());
        texts.push_back(std::move(*text));
    }
    return texts;
}

template <class T>
struct IsOptional : std::false_type {
};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
};

}  // namespace

std::string describe_json_value(json const& value)
{
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case json::value_t::number_float: return fmt::format("floating point `{}`", value.get<double>());
    case json::value_t::string:
        return fmt::format("string {}",
                           json(value.get<std::string>()).dump(-1, ' ', false, json::error_handler_t::replace));
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    case json::value_t::binary: return "byte array";
    case json::value_t::discarded: break;
    }
    return "unknown value";
}

Decoded<json const*> Arguments::member(std::string_view key, bool optional) const
{
    if (std::holds_alternative<RawBytes>(m_payload))
        return std::unexpected(
            invalid(key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                     m_command, key)));
    static json const null_value;
    auto const& object = std::get<json>(m_payload);
    json const* found = nullptr;
    if (object.is_object())
        if (auto it = object.find(key); it != object.end())
            found = &*it;
    if (found && !found->is_null())
        return found;
    if (optional)
        return &null_value;
    if (found)  // present but null: the type is wrong, not the key missing
        return found;
    return std::unexpected(invalid(key, fmt::format("command {} missing required key {}", m_command, key)));
}

std::string Arguments::invalid(std::string_view key, std::string_view reason) const
{
    return fmt::format("invalid args `{}` for command `{}`: {}", key, m_command, reason);
}

template <class T>
Decoded<T> Arguments::get(std::string_view key) const
{
    auto const found = member(key, IsOptional<T>::value);
    if (!found)
        return std::unexpected(found.error());
    if constexpr (IsOptional<T>::value) {
        if ((*found)->is_null())
            return T{};
        auto value = read_value<typename T::value_type>(**found);
        if (!value)
            return std::unexpected(invalid(key, value.error()));
        return T{std::move(*value)};
    } else {
        auto value = read_value<T>(**found);
        if (!value)
            return std::unexpected(invalid(key, value.error()));
        return value;
    }
}

template Decoded<std::string> Arguments::get(std::string_view) const;
template Decoded<bool> Arguments::get(std::string_view) const;
template Decoded<double> Arguments::get(std::string_view) const;
template Decoded<std::int32_t> Arguments::get(std::string_view) const;
template Decoded<std::uint32_t> Arguments::get(std::string_view) const;
template Decoded<std::uint64_t> Arguments::get(std::string_view) const;
template Decoded<std::vector<std::string>> Arguments::get(std::string_view) const;
template Decoded<std::optional<std::string>> Arguments::get(std::string_view) const;
template Decoded<std::optional<bool>> Arguments::get(std::string_view) const;

}  // namespace tovi::commands
