#pragma once
// Pieces the web UI's service commands share: one request under the service time limit, the
// status checks, the texts of optional values in log lines, and the URL encodings.

#include "api/http_client.h"
#include "api/service_client.h"
#include "api/strict_json.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::api {

// A request to `url` under the service time limit, with the Cookie header only when `cookie` is
// not empty.
http::Request service_request(std::string method, std::string url, std::string_view cookie = {});
// As above, with the stored session's cookie where attach_session_cookie allows it.
http::Request service_request(std::string method, std::string url, SessionIds& session);
// Attaches `body` as a compact, key-sorted JSON body with its Content-Type.
void attach_json_body(http::Request& request, nlohmann::json const& body);

bool is_success_status(int status);
// The body as text, or the empty text when it cannot be read.
std::string body_text_or_empty(http::Response& response);

// Writes "{prefix}{text}" to the debug log and fails with the text.
std::unexpected<std::string> logged_failure(std::string_view prefix, std::string text);

// "present" or "none": how a log line mentions a value it must not carry.
std::string_view presence(bool present);
using json::debug_quoted;
// None, or Some("text").
std::string debug_optional(std::optional<std::string> const& text);

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes "+", every
// other byte "%XX".
std::string form_urlencode(std::string_view text);
// Every byte but letters, digits and "-_~" as "%XX", so that the text stays one path segment
// (no "/", no "?", and no dot segment that a URL parser would resolve).
std::string encode_path_segment(std::string_view text);

}  // namespace tovi::api
