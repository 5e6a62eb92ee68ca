#include "api/auth.h"

#include "api/service_client.h"
#include "api/service_command.h"
#include "base/json_values.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <strings.h>

namespace tovi::api {
namespace {

constexpr std::string_view ticket_path = "/api/client/auth/ticket";
constexpr std::string_view status_path = "/api/client/auth/status";
constexpr std::string_view manual_path = "/api/client/auth/manual";

std::string_view trim(std::string_view text)
{
    auto const blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool is_cookie_text(std::string_view value)
{
    return std::ranges::all_of(value, [](char c) {
        auto const byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 32 && byte <= 126);
    });
}

// The pairs follow any query the URL already has.
std::string with_ticket_query(std::string url, std::string const& ticket_id, std::string const& ticket_secret)
{
    auto const query_at = url.find('?');
    if (query_at == std::string::npos)
        url += '?';
    else if (query_at + 1 != url.size())
        url += '&';
    url += fmt::format("ticketId={}&ticketSecret={}", form_urlencode(ticket_id), form_urlencode(ticket_secret));
    return url;
}

// The decoded answer for the log, with the ids given only as present or none.
std::string render_for_log(AuthStatusResponse const& answer)
{
    std::string data = "None";
    if (answer.data) {
        std::string inner = "None";
        if (answer.data->data)
            inner = fmt::format("Some(AuthSuccessData {{ uid: present, sid: {} }})",
                                presence(answer.data->data->sid.has_value()));
        data = fmt::format("Some(AuthStatusData {{ status: {}, data: {} }})", debug_quoted(answer.data->status), inner);
    }
    return fmt::format("AuthStatusResponse {{ err_code: {}, err_msg: {}, data: {} }}", answer.err_code,
                       debug_quoted(answer.err_msg), data);
}

}  // namespace

void to_json(nlohmann::ordered_json& json, TicketInfo const& ticket)
{
    json = nlohmann::ordered_json::object();
    json["ticketId"] = ticket.ticket_id;
    json["ticketSecret"] = ticket.ticket_secret;
}

void to_json(nlohmann::ordered_json& json, AuthResult const& result)
{
    json = nlohmann::ordered_json::object();
    json["status"] = result.status;
    json["uid"] = json_or_null(result.uid);
    json["sid"] = json_or_null(result.sid);
}

AuthCookies read_auth_cookies(std::vector<std::pair<std::string, std::string>> const& headers)
{
    AuthCookies cookies;
    for (auto const& [name, value] : headers) {
        if (::strcasecmp(name.c_str(), "Set-Cookie") != 0 || !is_cookie_text(value))
            continue;
        std::string_view const pair = std::string_view(value).substr(0, value.find(';'));
        auto const equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        auto const cookie_name = trim(pair.substr(0, equals));
        auto const cookie_value = std::string(trim(pair.substr(equals + 1)));
        if (cookie_name == "uid")
            cookies.uid = cookie_value;
        else if (cookie_name == "sid")
            cookies.sid = cookie_value;
    }
    return cookies;
}

AuthResult apply_sign_in_rule(AuthStatusData const& status, AuthCookies const& cookies)
{
    AuthResult result{.status = status.status};
    if (status.status != auth_success_status)
        return result;
    if (status.data) {
        result.uid = status.data->uid.text;
        result.sid = cookies.sid ? cookies.sid : status.data->sid;
    } else if (cookies.uid) {
        result.uid = cookies.uid;
        result.sid = cookies.sid;
    }
    return result;
}

std::expected<TicketInfo, std::string> get_auth_ticket(http::HttpClient& client, std::string const& api_url,
                                                       CancelToken const& cancel)
{
    constexpr std::string_view prefix = "[API] get_auth_ticket: ";
    auto sent = client.send(service_request("GET", api_url + std::string(ticket_path)), cancel);
    if (!sent)
        return logged_failure(prefix, failure::request_failed(sent.error()));
    if (!is_success_status(sent->status()))
        return std::unexpected(failure::http_error_status(sent->status()));
    auto answer = read_answer<TicketResponse>(*sent);
    if (!answer)
        return logged_failure(prefix, failure::parse_failed(answer.error().text()));
    if (!answer->data)
        return std::unexpected(std::move(answer->err_msg));
    return std::move(*answer->data);
}

std::expected<AuthResult, std::string> check_auth_status(http::HttpClient& client, std::string const& api_url,
                                                         std::string const& ticket_id, std::string const& ticket_secret,
                                                         CancelToken const& cancel)
{
    auto const url = with_ticket_query(api_url + std::string(status_path), ticket_id, ticket_secret);
    auto sent = client.send(service_request("GET", url), cancel);
    if (!sent)
        return std::unexpected(failure::request_failed(sent.error()));
    if (!is_success_status(sent->status()))
        return std::unexpected(failure::http_error_status(sent->status()));
    auto const cookies = read_auth_cookies(sent->headers());
    auto answer = read_answer<AuthStatusResponse>(*sent);
    if (!answer)
        return std::unexpected(failure::parse_failed(answer.error().text()));
    if (!answer->data)
        return std::unexpected(std::move(answer->err_msg));
    return apply_sign_in_rule(*answer->data, cookies);
}

std::expected<AuthResult, std::string> manual_auth(http::HttpClient& client, std::string const& api_url,
                                                   std::string const& encrypted_payload, CancelToken const& cancel)
{
    constexpr std::string_view prefix = "[API] manual_auth: ";
    debug_log("[API] manual_auth: Starting manual auth with encrypted payload");
    debug_log(fmt::format("[API] manual_auth: Target URL = {}{}", api_url, manual_path));
    auto request = service_request("POST", api_url + std::string(manual_path));
    attach_json_body(request, {{"encryptedPayload", encrypted_payload}});
    auto sent = client.send(std::move(request), cancel);
    if (!sent)
        return logged_failure(prefix, failure::request_failed(sent.error()));
    auto const status = sent->status();
    debug_log(fmt::format("[API] manual_auth: HTTP status = {}", status_text(status)));
    if (!is_success_status(status)) {
        auto body = body_text_or_empty(*sent);
        debug_log(fmt::format("[API] manual_auth: HTTP error body = {}", body));
        return std::unexpected(failure::http_error(status, body));
    }
    auto const cookies = read_auth_cookies(sent->headers());
    auto answer = read_answer<AuthStatusResponse>(*sent);
    if (!answer)
        return logged_failure(prefix, failure::parse_failed(answer.error().text()));
    debug_log(fmt::format("[API] manual_auth: Parsed response = {}", render_for_log(*answer)));
    if (!answer->data) {
        debug_log(fmt::format("[API] manual_auth: No data in response, err_msg={}", answer->err_msg));
        return std::unexpected(std::move(answer->err_msg));
    }
    auto result = apply_sign_in_rule(*answer->data, cookies);
    debug_log(fmt::format("[API] manual_auth: Returning uid={}, sid={}", presence(result.uid.has_value()),
                          presence(result.sid.has_value())));
    return result;
}

}  // namespace tovi::api
