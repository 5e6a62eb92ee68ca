#pragma once
// The user's voice settings kept by the service: the polish mode, the options to choose it from,
// and the search switch. Read and changed for the web UI's settings screen with the session cookie
// of the stored ids; passed through uninterpreted. Blocking; run as service tasks.

#include "api/http_client.h"
#include "api/service_client.h"
#include "api/strict_json.h"
#include "base/executor.h"

#include <nlohmann/json.hpp>

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace tovi::api {

struct PolishModeOption {
    std::string id;
    std::string config_key;
    std::string config_label;
    std::string config_label_en;
    std::string config_value;
    bool default_select = false;
    std::optional<std::string> svg_icon;
    std::optional<std::string> description;
    std::optional<std::string> parent_id;
    std::optional<nlohmann::ordered_json> children;  // any JSON value, held as parsed

    static constexpr std::string_view expectation = "struct PolishModeOption";
    static auto const& fields()
    {
        static std::array<json::Field<PolishModeOption>, 10> const list{
            json::required("id", &PolishModeOption::id),
            json::required("configKey", &PolishModeOption::config_key),
            json::required("configLabel", &PolishModeOption::config_label),
            json::required("configLabelEn", &PolishModeOption::config_label_en),
            json::required("configValue", &PolishModeOption::config_value),
            json::required("defaultSelect", &PolishModeOption::default_select),
            json::optional("svgIcon", &PolishModeOption::svg_icon),
            json::optional("description", &PolishModeOption::description),
            json::optional("parentId", &PolishModeOption::parent_id),
            json::optional("children", &PolishModeOption::children),
        };
        return list;
    }
};
void to_json(nlohmann::ordered_json& json, PolishModeOption const& option);

struct ToviSettingData {
    std::string polish_mode;
    std::vector<PolishModeOption> polish_mode_options;
    std::optional<bool> enable_search;

    static constexpr std::string_view expectation = "struct ToviSettingData";
    static auto const& fields()
    {
        static std::array<json::Field<ToviSettingData>, 3> const list{
            json::required("polishMode", &ToviSettingData::polish_mode),
            json::required("polishModeOptions", &ToviSettingData::polish_mode_options),
            json::optional("enableSearch", &ToviSettingData::enable_search),
        };
        return list;
    }
};
void to_json(nlohmann::ordered_json& json, ToviSettingData const& setting);

struct ToviSettingUpdateData {
    std::string polish_mode;

    static constexpr std::string_view expectation = "struct ToviSettingUpdateData";
    static auto const& fields()
    {
        static std::array<json::Field<ToviSettingUpdateData>, 1> const list{
            json::required("polishMode", &ToviSettingUpdateData::polish_mode),
        };
        return list;
    }
};
void to_json(nlohmann::ordered_json& json, ToviSettingUpdateData const& update);

std::expected<ToviSettingData, std::string> get_tovi_setting(http::HttpClient& client, SessionIds session,
                                                             std::string const& api_url,
                                                             CancelToken const& cancel = {});
// Sends only the settings given; with neither, the body is {}.
std::expected<ToviSettingUpdateData, std::string> update_tovi_setting(http::HttpClient& client, SessionIds session,
                                                                      std::string const& api_url,
                                                                      std::optional<std::string> const& polish_mode,
                                                                      std::optional<bool> enable_search,
                                                                      CancelToken const& cancel = {});

}  // namespace tovi::api
