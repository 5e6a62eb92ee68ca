#include "api/polish_settings.h"

#include "api/envelope.h"
#include "api/service_command.h"
#include "base/json_values.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>

namespace tovi::api {
namespace {

constexpr std::string_view setting_path = "/api/voice/tovi-setting";

// Objects at every depth with their members in ascending key order.
nlohmann::ordered_json with_sorted_keys(nlohmann::ordered_json const& value)
{
    if (value.is_array()) {
        auto out = nlohmann::ordered_json::array();
        for (auto const& item : value)
            out.push_back(with_sorted_keys(item));
        return out;
    }
    if (!value.is_object())
        return value;
    std::vector<std::string> keys;
    for (auto const& [key, member] : value.items())
        keys.push_back(key);
    std::ranges::sort(keys);
    auto out = nlohmann::ordered_json::object();
    for (auto const& key : keys)
        out[key] = with_sorted_keys(value.at(key));
    return out;
}

http::Request settings_request(std::string method, std::string url, SessionIds& session, std::string_view prefix)
{
    auto request = service_request(std::move(method), std::move(url), session);
    bool const cookie =
        std::ranges::any_of(request.headers, [](auto const& header) { return header.first == "Cookie"; });
    debug_log(fmt::format("{}cookie={}", prefix, cookie ? "present" : "EMPTY"));
    return request;
}

// The outcome of one settings request; every failure is logged with the command's prefix.
template <class Data>
std::expected<Data, std::string> settings_answer(http::HttpClient& client, http::Request request,
                                                 std::string_view prefix, CancelToken const& cancel)
{
    auto const fail = [&](std::string text) { return logged_failure(prefix, std::move(text)); };
    auto sent = client.send(std::move(request), cancel);
    if (!sent)
        return fail(failure::request_failed(sent.error()));
    if (!is_success_status(sent->status()))
        return fail(failure::http_error(sent->status(), body_text_or_empty(*sent)));
    auto answer = read_answer<ApiResponse<Data>>(*sent);
    if (!answer)
        return fail(failure::parse_failed(answer.error().text()));
    if (answer->err_code != 0)
        return fail(failure::api_error(answer->err_code, answer->err_msg));
    if (!answer->data)
        return fail(std::string(failure::success_but_data_null));
    return std::move(*answer->data);
}

}  // namespace

void to_json(nlohmann::ordered_json& json, PolishModeOption const& option)
{
    json = nlohmann::ordered_json::object();
    json["id"] = option.id;
    json["configKey"] = option.config_key;
    json["configLabel"] = option.config_label;
    json["configLabelEn"] = option.config_label_en;
    json["configValue"] = option.config_value;
    json["defaultSelect"] = option.default_select;
    json["svgIcon"] = json_or_null(option.svg_icon);
    json["description"] = json_or_null(option.description);
    json["parentId"] = json_or_null(option.parent_id);
    json["children"] = option.children ? with_sorted_keys(*option.children) : nlohmann::ordered_json(nullptr);
}

void to_json(nlohmann::ordered_json& json, ToviSettingData const& setting)
{
    json = nlohmann::ordered_json::object();
    json["polishMode"] = setting.polish_mode;
    json["polishModeOptions"] = nlohmann::ordered_json::array();
    for (auto const& option : setting.polish_mode_options)
        json["polishModeOptions"].push_back(option);
    json["enableSearch"] = json_or_null(setting.enable_search);
}

void to_json(nlohmann::ordered_json& json, ToviSettingUpdateData const& update)
{
    json = nlohmann::ordered_json::object();
    json["polishMode"] = update.polish_mode;
}

std::expected<ToviSettingData, std::string> get_tovi_setting(http::HttpClient& client, SessionIds session,
                                                             std::string const& api_url, CancelToken const& cancel)
{
    constexpr std::string_view prefix = "[API] get_tovi_setting: ";
    debug_log(fmt::format("{}Starting, url={}", prefix, http::redact_url(api_url)));
    return settings_answer<ToviSettingData>(
        client, settings_request("GET", api_url + std::string(setting_path), session, prefix), prefix, cancel);
}

std::expected<ToviSettingUpdateData, std::string> update_tovi_setting(http::HttpClient& client, SessionIds session,
                                                                      std::string const& api_url,
                                                                      std::optional<std::string> const& polish_mode,
                                                                      std::optional<bool> enable_search,
                                                                      CancelToken const& cancel)
{
    constexpr std::string_view prefix = "[API] update_tovi_setting: ";
    debug_log(fmt::format("{}Starting, url={}, polish_mode={}, enable_search={}", prefix, http::redact_url(api_url),
                          debug_optional(polish_mode),
                          enable_search ? fmt::format("Some({})", *enable_search) : std::string("None")));
    auto request = settings_request("POST", api_url + std::string(setting_path), session, prefix);
    auto body = nlohmann::json::object();
    if (polish_mode)
        body["polishMode"] = *polish_mode;
    if (enable_search)
        body["enableSearch"] = *enable_search;
    attach_json_body(request, body);
    return settings_answer<ToviSettingUpdateData>(client, std::move(request), prefix, cancel);
}

}  // namespace tovi::api
