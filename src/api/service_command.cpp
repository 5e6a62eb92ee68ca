#include "api/service_command.h"

#include "api/service_client.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi::api {
namespace {

bool is_ascii_alphanumeric(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void append_percent(std::string& out, unsigned char c) { out += fmt::format("%{:02X}", c); }

}  // namespace

http::Request service_request(std::string method, std::string url, std::string_view cookie)
{
    http::Request request{.method = std::move(method), .url = std::move(url)};
    request.timeout = service_request_timeout;
    if (!cookie.empty())
        request.headers.emplace_back("Cookie", std::string(cookie));
    return request;
}

http::Request service_request(std::string method, std::string url, SessionIds& session)
{
    auto request = service_request(std::move(method), std::move(url));
    (void)attach_session_cookie(request, session);
    return request;
}

void attach_json_body(http::Request& request, nlohmann::json const& body)
{
    request.headers.emplace_back("Content-Type", std::string(json_content_type));
    request.body = json_request_body(body);
}

bool is_success_status(int status) { return status >= 200 && status <= 299; }

std::string body_text_or_empty(http::Response& response) { return response.text().value_or(std::string()); }

std::unexpected<std::string> logged_failure(std::string_view prefix, std::string text)
{
    debug_log(fmt::format("{}{}", prefix, text));
    return std::unexpected(std::move(text));
}

std::string_view presence(bool present) { return present ? "present" : "none"; }

std::string debug_optional(std::optional<std::string> const& text)
{
    return text ? fmt::format("Some({})", debug_quoted(*text)) : std::string("None");
}

std::string form_urlencode(std::string_view text)
{
    std::string out;
    for (unsigned char c : text) {
        if (is_ascii_alphanumeric(c) || c == '*' || c == '-' || c == '.' || c == '_')
            out.push_back(static_cast<char>(c));
        else if (c == ' ')
            out.push_back('+');
        else
            append_percent(out, c);
    }
    return out;
}

std::string encode_path_segment(std::string_view text)
{
    std::string out;
    for (unsigned char c : text) {
        if (is_ascii_alphanumeric(c) || c == '-' || c == '_' || c == '~')
            out.push_back(static_cast<char>(c));
        else
            append_percent(out, c);
    }
    return out;
}

}  // namespace tovi::api
