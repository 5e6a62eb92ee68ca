#include "framework/plugin_arguments.h"

#include <fmt/format.h>

namespace tovi::framework {

namespace {

Json const* member(Json const& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto const found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace

std::string argument_error(Invoke const& call, std::string_view key, std::string_view reason)
{
    auto const bar = call.command.find('|');
    auto const command =
        bar == std::string::npos ? std::string_view(call.command) : std::string_view(call.command).substr(bar + 1);
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

std::expected<std::string, std::string> text_argument(Invoke const& call, std::string_view key)
{
    auto text = optional_text(call.args, call, key);
    if (!text)
        return std::unexpected(text.error());
    if (!*text)
        return std::unexpected(argument_error(call, key, fmt::format("missing required key {}", key)));
    return std::move(**text);
}

std::expected<std::optional<std::string>, std::string> optional_text(Json const& object, Invoke const& call,
                                                                     std::string_view key)
{
    auto const* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        return std::unexpected(argument_error(call, key, "expected a string"));
    return value->get<std::string>();
}

std::expected<std::optional<bool>, std::string> optional_bool(Json const& object, Invoke const& call,
                                                              std::string_view key)
{
    auto const* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        return std::unexpected(argument_error(call, key, "expected a boolean"));
    return value->get<bool>();
}

std::string invalid_rid(std::uint64_t rid) { return fmt::format("resource id {} is invalid", rid); }

}  // namespace tovi::framework
