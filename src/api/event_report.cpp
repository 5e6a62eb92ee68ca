#include "api/event_report.h"

#include "api/service_client.h"
#include "api/service_command.h"
#include "base/json_values.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace tovi::api {
namespace {

constexpr std::string_view prefix = "[API] report_event: ";

// Every key present; the body writer sorts them.
nlohmann::json event_body(UsageEvent const& event)
{
    return {
        {"event_name", event.event_name},
        {"extra", event.extra},
        {"project_name", event.project_name},
        {"sid", json_or_null<nlohmann::json>(event.sid)},
        {"text", event.text},
        {"timestamp", event.timestamp},
        {"user_id", json_or_null<nlohmann::json>(event.user_id)},
        {"value", event.value},
    };
}

}  // namespace

std::expected<void, std::string> report_event(http::HttpClient& client, std::string const& api_url,
                                              UsageEvent const& event, CancelToken const& cancel)
{
    debug_log(fmt::format("{}Starting, event={}", prefix, event.event_name));
    auto request = service_request("POST", api_url + "/admin/user/event_report",
                                   build_cookie_header_with_tid(event.tid, event.user_id, event.sid));
    attach_json_body(request, event_body(event));
    auto const fail = [](std::string text) { return logged_failure(prefix, std::move(text)); };
    auto sent = client.send(std::move(request), cancel);
    if (!sent)
        return fail(failure::request_failed(sent.error()));
    if (!is_success_status(sent->status()))
        return fail(failure::http_error(sent->status(), body_text_or_empty(*sent)));
    debug_log(fmt::format("{}Success!", prefix));
    return {};
}

}  // namespace tovi::api
