#include "dictation/result_content.h"

#include "base/json_values.h"
namespace tovi::dictation {

void to_json(nlohmann::ordered_json& json, ResultContent const& content)
{
    json = nlohmann::ordered_json{
        {"text", content.text},         {"original_text", json_or_null(content.original_text)},
        {"language", content.language}, {"is_search", content.is_search},
        {"is_error", content.is_error},
    };
}

}  // namespace tovi::dictation
