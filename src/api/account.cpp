#include "api/account.h"

#include "api/service_client.h"
#include "api/service_command.h"
#include "base/json_values.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi::api {
namespace {

constexpr std::string_view user_info_prefix = "[API] get_user_info: ";
constexpr std::string_view logout_prefix = "[API] logout: ";

// NOTE: the account endpoint's bodies carry the user's name and e-mail address, so the log gets
// their length only, also inside an HTTP error; the caller still receives the whole text.
std::unexpected<std::string> http_error_logged_without_body(std::string_view prefix, int status, std::string body)
{
    debug_log(fmt::format("{}HTTP error {}: <{} bytes>", prefix, status_text(status), body.size()));
    return std::unexpected(failure::http_error(status, body));
}

}  // namespace

void to_json(nlohmann::ordered_json& json, UserInfo const& info)
{
    json = nlohmann::ordered_json::object();
    json["id"] = info.id;
    json["name"] = json_or_null(info.name);
    json["email"] = json_or_null(info.email);
    json["isPremium"] = info.is_premium;
    json["createdAt"] = info.created_at;
}

UserInfo user_info_from(ApiUser const& user)
{
    return {
        .id = user.uid.text,
        .name = user.user_name,
        .email = user.email,
        .is_premium = user.expiry_date.has_value() || user.super_user == 1,
        .created_at = user.expiry_date.value_or(""),
    };
}

std::expected<UserInfo, std::string> get_user_info(http::HttpClient& client, std::string const& api_url,
                                                   AccountIds const& ids, CancelToken const& cancel)
{
    debug_log(fmt::format("[API] get_user_info: Starting, url={}, uid={}, sid={}", http::redact_url(api_url),
                          presence(ids.uid.has_value()), presence(ids.sid.has_value())));
    auto const cookie = build_account_cookie(ids.sid, ids.uid);
    auto sent = client.send(service_request("GET", api_url + "/api/my-info", cookie), cancel);
    if (!sent)
        return logged_failure(user_info_prefix, failure::request_failed(sent.error()));
    auto const status = sent->status();
    debug_log(fmt::format("[API] get_user_info: HTTP status={}", status_text(status)));
    if (!is_success_status(status))
        return http_error_logged_without_body(user_info_prefix, status, body_text_or_empty(*sent));
    auto body = sent->text();
    if (!body)
        return logged_failure(user_info_prefix, failure::read_body_failed(body.error()));
    debug_log(fmt::format("[API] get_user_info: Response body: <{} bytes>", body->size()));
    auto answer = json::parse<ApiUserInfoResponse>(*body);
    if (!answer)
        return logged_failure(user_info_prefix, failure::parse_failed(answer.error().text()));
    if (answer->err_code != 0)
        return logged_failure(user_info_prefix, failure::api_error(answer->err_code, answer->err_msg));
    if (!answer->data)
        return logged_failure(user_info_prefix, std::string(failure::success_but_no_data_found));
    auto info = user_info_from(answer->data->user);
    debug_log(fmt::format("[API] get_user_info: Success! name={}, email={}", presence(info.name.has_value()),
                          presence(info.email.has_value())));
    return info;
}

std::expected<void, std::string> logout(http::HttpClient& client, std::string const& api_url, AccountIds const& ids,
                                        CancelToken const& cancel)
{
    debug_log(fmt::format("[API] logout: Starting, url={}", http::redact_url(api_url)));
    auto const cookie = build_account_cookie(ids.sid, ids.uid);
    auto sent = client.send(service_request("POST", api_url + "/api/logout", cookie), cancel);
    if (!sent)
        return logged_failure(logout_prefix, failure::request_failed(sent.error()));
    auto const status = sent->status();
    debug_log(fmt::format("[API] logout: HTTP status={}", status_text(status)));
    if (!is_success_status(status))
        return logged_failure(logout_prefix, failure::http_error(status, body_text_or_empty(*sent)));
    return {};
}

}  // namespace tovi::api
