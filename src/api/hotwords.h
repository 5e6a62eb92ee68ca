#pragma once
// The user's custom dictionary, kept by the service as "hotwords": list, add, update, delete and
// clear, each one request with the session cookie of the stored ids. Nothing is cached or checked
// here; the service accepts or refuses. Blocking; run as service tasks on the executor's workers.

#include "api/http_client.h"
#include "api/service_client.h"
#include "api/strict_json.h"
#include "base/executor.h"

#include <nlohmann/json.hpp>

#include <array>
#include <expected>
#include <string>
#include <vector>

namespace tovi::api {

struct HotwordItem {
    std::string id;
    std::string word;
    std::string create_time;  // the service's own text, never parsed

    static constexpr std::string_view expectation = "struct HotwordItem";
    static auto const& fields()
    {
        static std::array<json::Field<HotwordItem>, 3> const list{
            json::required("id", &HotwordItem::id),
            json::required("word", &HotwordItem::word),
            json::required("createTime", &HotwordItem::create_time),
        };
        return list;
    }
};
void to_json(nlohmann::ordered_json& json, HotwordItem const& item);

std::expected<std::vector<HotwordItem>, std::string>
list_hotwords(http::HttpClient& client, SessionIds session, std::string const& api_url, CancelToken const& cancel = {});
std::expected<HotwordItem, std::string> add_hotword(http::HttpClient& client, SessionIds session,
                                                    std::string const& api_url, std::string const& word,
                                                    CancelToken const& cancel = {});
std::expected<HotwordItem, std::string> update_hotword(http::HttpClient& client, SessionIds session,
                                                       std::string const& api_url, std::string const& hotword_id,
                                                       std::string const& word, CancelToken const& cancel = {});
std::expected<void, std::string> delete_hotword(http::HttpClient& client, SessionIds session,
                                                std::string const& api_url, std::string const& hotword_id,
                                                CancelToken const& cancel = {});
std::expected<void, std::string> clear_hotwords(http::HttpClient& client, SessionIds session,
                                                std::string const& api_url, CancelToken const& cancel = {});

}  // namespace tovi::api
