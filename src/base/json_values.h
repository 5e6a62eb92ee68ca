#pragma once
// Small conversions every module's JSON answers and payloads share.

#include <nlohmann/json.hpp>

#include <optional>

namespace tovi {

// The value, or null when absent.
template <class Json = nlohmann::ordered_json, class T>
Json json_or_null(std::optional<T> const& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// The shortest decimal that reads back as the same 32-bit value (0.3f → 0.3, not
// 0.30000001192092896); not finite → null.
nlohmann::ordered_json float_json(float value);

}  // namespace tovi
