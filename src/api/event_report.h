#pragma once
// Usage events of the web UI, sent on to the service as they come: one POST each, no queue and no
// retry. Only the event's name reaches the log. Blocking; run as a service task.

#include "api/http_client.h"
#include "base/executor.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace tovi::api {

struct UsageEvent {
    std::string event_name;
    std::string text;  // passed on as a string, also when it holds JSON
    std::string project_name;
    std::optional<std::string> user_id;
    std::optional<std::string> sid;
    std::string tid;  // the terminal id of this installation
    std::uint64_t timestamp = 0;
    std::uint32_t value = 0;
    std::string extra;  // passed on as a string, also when it holds JSON
};

std::expected<void, std::string> report_event(http::HttpClient& client, std::string const& api_url,
                                              UsageEvent const& event, CancelToken const& cancel = {});

}  // namespace tovi::api
