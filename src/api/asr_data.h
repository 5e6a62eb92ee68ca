#pragma once
// The recognition answer's records.

#include "api/envelope.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovi::api {

struct AsrV2ApiData {
    std::string original_text;
    std::string normalized_text;
    std::string language;
    bool should_popup = false;
    bool should_replace = false;
    bool is_search = false;
    std::optional<std::uint64_t> cost_time;
    std::optional<std::uint64_t> total_time;

    static constexpr std::string_view expectation = "struct AsrV2ApiData";
    static auto const& fields()
    {
        static std::array<json::Field<AsrV2ApiData>, 8> const list{
            json::required("originalText", &AsrV2ApiData::original_text),
            json::required("normalizedText", &AsrV2ApiData::normalized_text),
            json::required("language", &AsrV2ApiData::language),
            json::required("shouldPopup", &AsrV2ApiData::should_popup),
            json::defaulted("shouldReplace", &AsrV2ApiData::should_replace),
            json::defaulted("isSearch", &AsrV2ApiData::is_search),
            json::optional("costTime", &AsrV2ApiData::cost_time),
            json::optional("totalTime", &AsrV2ApiData::total_time),
        };
        return list;
    }
};

using AsrV2ApiResponse = Envelope<AsrV2ApiData, envelope_names::AsrV2ApiResponse>;

}  // namespace tovi::api
