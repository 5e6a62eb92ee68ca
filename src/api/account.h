#pragma once
// The signed-in account: its information and the logout. Both build their Cookie from the ids the
// web UI passes and never touch the ids the core holds. Each call is one request on the shared
// client; blocking, run as service tasks on the executor's workers.

#include "api/envelope.h"
#include "api/http_client.h"
#include "api/strict_json.h"
#include "base/executor.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace tovi::api {

struct ApiUser {
    json::StringOrInt uid;
    std::optional<std::string> user_name;
    std::optional<std::string> email;
    std::optional<std::int32_t> super_user;
    std::optional<std::string> expiry_date;  // opaque text, never read as a date

    static constexpr std::string_view expectation = "struct ApiUser";
    static auto const& fields()
    {
        static std::array<json::Field<ApiUser>, 5> const list{
            json::required("uid", &ApiUser::uid),
            json::optional("userName", &ApiUser::user_name),
            json::optional("email", &ApiUser::email),
            json::optional("superUser", &ApiUser::super_user),
            json::optional("expiryDate", &ApiUser::expiry_date),
        };
        return list;
    }
};

struct ApiData {
    ApiUser user;

    static constexpr std::string_view expectation = "struct ApiData";
    static auto const& fields()
    {
        static std::array<json::Field<ApiData>, 1> const list{json::required("user", &ApiData::user)};
        return list;
    }
};

using ApiUserInfoResponse = Envelope<ApiData, envelope_names::ApiUserInfoResponse>;

struct UserInfo {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> email;
    bool is_premium = false;
    std::string created_at;
};
void to_json(nlohmann::ordered_json& json, UserInfo const& info);

// Premium when an expiry date is given (whatever its text) or the user is a super user (1).
UserInfo user_info_from(ApiUser const& user);

// The ids as the web UI passes them; an empty text counts as given.
struct AccountIds {
    std::optional<std::string> uid;
    std::optional<std::string> sid;
};

std::expected<UserInfo, std::string> get_user_info(http::HttpClient& client, std::string const& api_url,
                                                   AccountIds const& ids, CancelToken const& cancel = {});
std::expected<void, std::string> logout(http::HttpClient& client, std::string const& api_url, AccountIds const& ids,
                                        CancelToken const& cancel = {});

}  // namespace tovi::api
