#include "api/service_client.h"

#include "base/utf8.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace tovi::api {

std::string build_cookie_header(SessionIds& session)
{
    std::string value;
    if (auto sid = session.sid.lock(); sid && **sid)
        value += fmt::format("sid={};", ***sid);
    if (auto uid = session.uid.lock(); uid && **uid)
        value += fmt::format("uid={};", ***uid);
    return value;
}

bool attach_session_cookie(http::Request& request, SessionIds& session)
{
    auto const origin = http::origin_of(request.url);
    if (!origin || origin != http::origin_of(session.service_base_url) || !http::is_secure_or_loopback(request.url))
        return false;
    auto cookie = build_cookie_header(session);
    if (cookie.empty())
        return false;
    request.headers.emplace_back("Cookie", std::move(cookie));
    request.transport = http::Transport::SecureOrLoopback;
    return true;
}

std::string build_account_cookie(std::optional<std::string> const& sid, std::optional<std::string> const& uid)
{
    std::string value;
    if (sid)
        value += fmt::format("sid={}; ", *sid);
    if (uid)
        value += fmt::format("uid={}; ", *uid);
    return value;
}

std::string build_cookie_header_with_tid(std::string_view tid, std::optional<std::string> const& uid,
                                         std::optional<std::string> const& sid)
{
    auto value = fmt::format("tid={};", tid);
    if (uid)
        value += fmt::format(" uid={};", *uid);
    if (sid)
        value += fmt::format(" sid={};", *sid);
    return value;
}

std::string status_text(int status)
{
    std::string_view reason;
    switch (status) {
    case 100: reason = "Continue"; break;
    case 101: reason = "Switching Protocols"; break;
    case 102: reason = "Processing"; break;
    case 200: reason = "OK"; break;
    case 201: reason = "Created"; break;
    case 202: reason = "Accepted"; break;
    case 203: reason = "Non Authoritative Information"; break;
    case 204: reason = "No Content"; break;
    case 205: reason = "Reset Content"; break;
    case 206: reason = "Partial Content"; break;
    case 207: reason = "Multi-Status"; break;
    case 208: reason = "Already Reported"; break;
    case 226: reason = "IM Used"; break;
    case 300: reason = "Multiple Choices"; break;
    case 301: reason = "Moved Permanently"; break;
    case 302: reason = "Found"; break;
    case 303: reason = "See Other"; break;
    case 304: reason = "Not Modified"; break;
    case 305: reason = "Use Proxy"; break;
    case 307: reason = "Temporary Redirect"; break;
    case 308: reason = "Permanent Redirect"; break;
    case 400: reason = "Bad Request"; break;
    case 401: reason = "Unauthorized"; break;
    case 402: reason = "Payment Required"; break;
    case 403: reason = "Forbidden"; break;
    case 404: reason = "Not Found"; break;
    case 405: reason = "Method Not Allowed"; break;
    case 406: reason = "Not Acceptable"; break;
    case 407: reason = "Proxy Authentication Required"; break;
    case 408: reason = "Request Timeout"; break;
    case 409: reason = "Conflict"; break;
    case 410: reason = "Gone"; break;
    case 411: reason = "Length Required"; break;
    case 412: reason = "Precondition Failed"; break;
    case 413: reason = "Payload Too Large"; break;
    case 414: reason = "URI Too Long"; break;
    case 415: reason = "Unsupported Media Type"; break;
    case 416: reason = "Range Not Satisfiable"; break;
    case 417: reason = "Expectation Failed"; break;
    case 418: reason = "I'm a teapot"; break;
    case 421: reason = "Misdirected Request"; break;
    case 422: reason = "Unprocessable Entity"; break;
    case 423: reason = "Locked"; break;
    case 424: reason = "Failed Dependency"; break;
    case 426: reason = "Upgrade Required"; break;
    case 428: reason = "Precondition Required"; break;
    case 429: reason = "Too Many Requests"; break;
    case 431: reason = "Request Header Fields Too Large"; break;
    case 451: reason = "Unavailable For Legal Reasons"; break;
    case 500: reason = "Internal Server Error"; break;
    case 501: reason = "Not Implemented"; break;
    case 502: reason = "Bad Gateway"; break;
    case 503: reason = "Service Unavailable"; break;
    case 504: reason = "Gateway Timeout"; break;
    case 505: reason = "HTTP Version Not Supported"; break;
    case 506: reason = "Variant Also Negotiates"; break;
    case 507: reason = "Insufficient Storage"; break;
    case 508: reason = "Loop Detected"; break;
    case 510: reason = "Not Extended"; break;
    case 511: reason = "Network Authentication Required"; break;
    default: reason = "<unknown status code>"; break;
    }
    return fmt::format("{} {}", status, reason);
}

std::string truncate_for_log(std::string_view text, std::size_t max_chars)
{
    auto const kept = utf8::truncate(text, max_chars);
    return kept.size() == text.size() ? std::string(text) : std::string(kept) + "...";
}

std::string json_request_body(nlohmann::json const& body)
{
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string dump_json(nlohmann::ordered_json const& value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json json_f32(float value)
{
    if (!std::isfinite(value))
        return nullptr;
    char buffer[32];
    auto const end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    // The double nearest to the float's shortest text prints as that same text.
    return std::strtod(std::string(buffer, end).c_str(), nullptr);
}

namespace failure {

std::string request_failed(http::HttpError const& error) { return "HTTP request failed: " + error.text(); }

std::string attempt_failed(unsigned attempt, unsigned attempts, http::HttpError const& error)
{
    return fmt::format("HTTP request failed [attempt {}/{}]: {}", attempt, attempts, error.text());
}

// An error page can be megabytes; its beginning says what went wrong.
std::string http_error(int status, std::string_view body)
{
    return fmt::format("HTTP error {}: {}", status_text(status), truncate_for_log(body, failure_text_limit));
}

std::string http_error_status(int status) { return "HTTP error: " + status_text(status); }

std::string read_body_failed(http::HttpError const& error) { return "Failed to read response body: " + error.text(); }

std::string parse_failed(std::string_view description)
{
    return fmt::format("Failed to parse response: {}", description);
}

std::string api_error(std::int32_t err_code, std::string_view err_msg)
{
    return fmt::format("API error {}: {}", err_code, truncate_for_log(err_msg, failure_text_limit));
}

}  // namespace failure

}  // namespace tovi::api
