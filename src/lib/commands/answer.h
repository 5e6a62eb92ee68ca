#pragma once
// Writing a command body's result as the JSON answer a page receives. Objects keep the order in
// which their keys are declared; 32-bit floats are written in their shortest form.

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>

namespace tovi::commands {

using Answer = std::expected<nlohmann::ordered_json, std::string>;

// The shortest decimal that reads back as the same 32-bit value (0.3f → 0.3, not
// 0.30000001192092896); not finite → null.
nlohmann::ordered_json float_answer(float value);

template <class T>
Answer to_answer(T&& value)
{
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, float>)
        return float_answer(value);
    else
        return nlohmann::ordered_json(std::forward<T>(value));
}

template <class T>
Answer to_answer(std::optional<T>&& value)
{
    if (!value)
        return nullptr;
    return to_answer(std::move(*value));
}

template <class T>
Answer to_answer(std::expected<T, std::string>&& result)
{
    if (!result)
        return std::unexpected(std::move(result.error()));
    if constexpr (std::is_void_v<T>)
        return nullptr;
    else
        return to_answer(std::move(*result));
}

}  // namespace tovi::commands
