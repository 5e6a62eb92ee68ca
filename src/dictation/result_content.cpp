#include "dictation/result_content.h"

namespace tovi::dictation {

void to_json(nlohmann::ordered_json& json, ResultContent const& content)
{
    json = nlohmann::ordered_json{
        {"text", content.text},
        {"original_text", content.original_text ? nlohmann::ordered_json(*content.original_text) : nullptr},
        {"language", content.language},
        {"is_search", content.is_search},
        {"is_error", content.is_error},
    };
}

}  // namespace tovi::dictation
