#pragma once
// A service command against the fake service: the shared client on a manual clock, the session
// ids a command may read, and the debug log captured.

#include "api/http_client.h"
#include "api/service_client.h"
#include "api/testing/fake_service.h"
#include "base/executor.h"
#include "log/testing/log_capture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::api::test {

using test::FakeService;
using test::RecordedRequest;
using test::Reply;

// How a command reports an answer the strict reader refused; the reader's own words follow.
constexpr std::string_view decode_failure = "error: Failed to parse response: error decoding response body: ";

class ServiceTest : public ::testing::Test {
protected:
    ServiceTest() { test::clear_proxy_environment(); }

    // The one request the service received.
    RecordedRequest only_request() const
    {
        auto const requests = service.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? RecordedRequest{} : requests.front();
    }
    // The stored session with `other` as the configured service, the one origin its cookie goes to.
    SessionIds configured_for(FakeService const& other) { return {sid, uid, other.base_url()}; }
    // A base URL nothing listens on: the port of a service already stopped.
    static std::string unreachable_url()
    {
        FakeService gone;
        auto url = gone.base_url();
        gone.stop();
        return url;
    }

    ManualClock clock;
    Executor executor{clock, 2};
    FakeService service;
    http::HttpClient client{executor};
    Guarded<std::optional<std::string>> sid{std::optional<std::string>("S-secret-1")};
    Guarded<std::optional<std::string>> uid{std::optional<std::string>("U-77")};
    SessionIds session{sid, uid, service.base_url()};
    log::test::LogCapture log;
};

// What the web UI receives: the record as compact JSON, or the error text.
template <class T>
std::string answered(std::expected<T, std::string> const& result)
{
    if (!result)
        return "error: " + result.error();
    if constexpr (std::is_void_v<T>)
        return "null";
    else
        return dump_json(nlohmann::ordered_json(*result));
}

}  // namespace tovi::api::test
