#pragma once
// What every call to the service shares: the one client, the time limits, the session cookie,
// the status text, the catalogue of failure texts, JSON bodies and answers, and the shortening of
// recognised text for the log. Runs on the executor's workers inside service tasks.

#include "api/http_client.h"
#include "api/strict_json.h"
#include "base/executor.h"
#include "base/guarded.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::api {

// Every service request but a recognition upload attempt.
inline constexpr std::chrono::milliseconds service_request_timeout = std::chrono::seconds(10);
// Each recognition upload attempt.
inline constexpr std::chrono::milliseconds ASR_REQUEST_TIMEOUT = std::chrono::seconds(30);

// The session fields of the application state, each behind its own lock.
struct SessionIds {
    Guarded<std::optional<std::string>>& sid;
    Guarded<std::optional<std::string>>& uid;
    // The configured service base URL: the only origin the session cookie goes to.
    std::string service_base_url = {};
};

// "sid={};" when a session id is stored, then "uid={};" when a user id is; empty when neither.
// A poisoned lock leaves its part out. Read anew for every request.
std::string build_cookie_header(SessionIds& session);

// The one rule for every request that carries the stored session: its cookie goes only to the
// configured service's origin, over https or over http to the loopback address, and such a request
// is held to that transport through redirects. Anywhere else the request goes without the cookie.
// True when it was attached.
bool attach_session_cookie(http::Request& request, SessionIds& session);

// The account commands' form, from their arguments: "sid={}; " then "uid={}; " for each given,
// every pair ending in a semicolon and a blank; empty when neither is given.
std::string build_account_cookie(std::optional<std::string> const& sid, std::optional<std::string> const& uid);

// The usage report's form: "tid={};" then " uid={};" and " sid={};" for each given. Never empty.
std::string build_cookie_header_with_tid(std::string_view tid, std::optional<std::string> const& uid,
                                         std::optional<std::string> const& sid);

// "404 Not Found"; "599 <unknown status code>" for a number without a standard phrase.
std::string status_text(int status);

// The first `max_chars` code points followed by "..." when the text is longer.
std::string truncate_for_log(std::string_view text, std::size_t max_chars);

// A JSON request body: compact, keys in ascending byte order, invalid UTF-8 replaced.
std::string json_request_body(nlohmann::json const& body);
inline constexpr std::string_view json_content_type = "application/json";
// JSON for the web UI and events: compact, in declared order, invalid UTF-8 replaced.
std::string dump_json(nlohmann::ordered_json const& value);
// A 32-bit float as the shortest decimal that reads back as the same float; null when not finite.
nlohmann::ordered_json json_f32(float value);

// Failure texts the service commands return. Texts taken from an answer are cut to
// failure_text_limit characters: they are logged and shown to the user.
inline constexpr std::size_t failure_text_limit = 1000;
namespace failure {
inline constexpr std::string_view poisoned_lock = "poisoned lock: another task failed inside";
inline constexpr std::string_view success_but_no_data = "API returned success but no data";
inline constexpr std::string_view success_but_data_null = "API returned success but data is null";
inline constexpr std::string_view success_but_no_data_found = "API returned success but no data found";
std::string request_failed(http::HttpError const& error);  // "HTTP request failed: {}"
std::string attempt_failed(unsigned attempt, unsigned attempts, http::HttpError const& error);
std::string http_error(int status, std::string_view body);               // "HTTP error {}: {}"
std::string http_error_status(int status);                               // "HTTP error: {}"
std::string read_body_failed(http::HttpError const& error);              // "Failed to read response body: {}"
std::string parse_failed(std::string_view description);                  // "Failed to parse response: {}"
std::string api_error(std::int32_t err_code, std::string_view err_msg);  // "API error {}: {}"
}  // namespace failure

// Reads a successful answer's whole body as the envelope `T`. A body that cannot be read keeps
// its client failure; one that does not fit becomes the client's decode failure, whose text
// carries the strict reader's message.
template <class T>
std::expected<T, http::HttpError> read_answer(http::Response& response)
{
    auto body = response.bytes();
    if (!body)
        return std::unexpected(std::move(body.error()));
    auto read = json::parse<T>(*body);
    if (!read)
        return std::unexpected(http::HttpError{http::ErrorKind::Decode, std::nullopt, read.error().text()});
    return std::move(*read);
}

}  // namespace tovi::api
