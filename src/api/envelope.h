#pragma once
// The envelope the service wraps every answer in ("errCode", "errMsg", optional "data"), read by
// the strict reader. Each endpoint names its own envelope type; the name appears in the reader's
// messages ("expected struct AsrV2ApiResponse").

#include "api/strict_json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::api {

namespace envelope_names {
struct ApiResponse {
    static constexpr std::string_view value = "struct ApiResponse";
};
struct AsrV2ApiResponse {
    static constexpr std::string_view value = "struct AsrV2ApiResponse";
};
struct TicketResponse {
    static constexpr std::string_view value = "struct TicketResponse";
};
struct AuthStatusResponse {
    static constexpr std::string_view value = "struct AuthStatusResponse";
};
struct ApiUserInfoResponse {
    static constexpr std::string_view value = "struct ApiUserInfoResponse";
};
}  // namespace envelope_names

template <class Data, class Name>
struct Envelope {
    std::int32_t err_code = 0;
    std::string err_msg;
    std::optional<Data> data;

    static constexpr std::string_view expectation = Name::value;
    static auto const& fields()
    {
        static std::array<json::Field<Envelope>, 3> const list{
            json::required("errCode", &Envelope::err_code),
            json::required("errMsg", &Envelope::err_msg),
            json::optional("data", &Envelope::data),
        };
        return list;
    }
};

template <class Data>
using ApiResponse = Envelope<Data, envelope_names::ApiResponse>;

// For answers whose "data" the caller never reads: a "data" key is skipped like any unknown key.
struct ApiResponseNoData {
    std::int32_t err_code = 0;
    std::string err_msg;

    static constexpr std::string_view expectation = "struct ApiResponseNoData";
    static auto const& fields()
    {
        static std::array<json::Field<ApiResponseNoData>, 2> const list{
            json::required("errCode", &ApiResponseNoData::err_code),
            json::required("errMsg", &ApiResponseNoData::err_msg),
        };
        return list;
    }
};

}  // namespace tovi::api
