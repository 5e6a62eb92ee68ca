#pragma once
// What the result window shows: a result the system did not paste, or a translated error.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tovi::dictation {

struct ResultContent {
    std::string text;                          // an error's translation key when is_error
    std::optional<std::string> original_text;  // before the service polished it
    std::string language;                      // "error" for errors
    bool is_search = false;                    // the answer to a spoken question
    bool is_error = false;
    friend bool operator==(ResultContent const&, ResultContent const&) = default;
};

// {"text", "original_text", "language", "is_search", "is_error"}, in this order.
void to_json(nlohmann::ordered_json& json, ResultContent const& content);

}  // namespace tovi::dictation
