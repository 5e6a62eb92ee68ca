#pragma once
// JSON as the framework speaks it: command arguments arrive as Json; answers and event payloads are
// OrderedJson so their keys keep the order their builder chose. Text from a page or a peer may carry
// invalid UTF-8, so every dump replaces it instead of throwing.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tovi::framework {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

inline std::string dump_json(Json const& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

inline std::string dump_json(OrderedJson const& value)
{
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// A command argument that must be a string: none when the arguments lack it or hold another type.
inline std::optional<std::string> string_member(Json const& object, char const* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto const found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

}  // namespace tovi::framework
