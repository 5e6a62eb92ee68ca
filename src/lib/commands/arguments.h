#pragma once
// Reading a command's named arguments from the payload a page sent. The error texts are the ones
// pages have always received for a bad call, so the web UI can show or log them unchanged.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovi::commands {

// What a page sends: normally a JSON object of named arguments; raw bytes are possible on the wire
// but no command accepts them.
using RawBytes = std::vector<std::uint8_t>;
using Payload = std::variant<nlohmann::json, RawBytes>;

template <class T>
using Decoded = std::expected<T, std::string>;

class Arguments {
public:
    Arguments(std::string_view command, Payload const& payload) : m_command(command), m_payload(payload) {}

    // T is one of: std::string, bool, double, std::int32_t, std::uint32_t, std::uint64_t,
    // std::vector<std::string>, std::optional<std::string>, std::optional<bool>.
    template <class T>
    Decoded<T> get(std::string_view key) const;

    std::string_view command() const { return m_command; }

private:
    // The member named `key`, or the error for a missing member / a bytes payload.
    Decoded<nlohmann::json const*> member(std::string_view key, bool optional) const;
    std::string invalid(std::string_view key, std::string_view reason) const;

    std::string_view m_command;
    Payload const& m_payload;
};

// How a found value is described in "invalid type: {}, expected {}".
std::string describe_json_value(nlohmann::json const& value);

}  // namespace tovi::commands
