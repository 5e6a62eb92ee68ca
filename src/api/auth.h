#pragma once
// The web UI's sign-in by ticket: a fresh ticket, the status of a ticket, and the sign-in by a
// pasted payload. Each call is one request on the shared client without a Cookie; nothing is kept
// between calls and nothing of the credentials is stored here (the web UI hands them on).
// Blocking; run as service tasks on the executor's workers.

#include "api/envelope.h"
#include "api/http_client.h"
#include "api/strict_json.h"
#include "base/executor.h"

#include <nlohmann/json.hpp>

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovi::api {

struct TicketInfo {
    std::string ticket_id;
    std::string ticket_secret;

    static constexpr std::string_view expectation = "struct TicketInfo";
    static auto const& fields()
    {
        static std::array<json::Field<TicketInfo>, 2> const list{
            json::required("ticketId", &TicketInfo::ticket_id),
            json::required("ticketSecret", &TicketInfo::ticket_secret),
        };
        return list;
    }
};
void to_json(nlohmann::ordered_json& json, TicketInfo const& ticket);

struct AuthSuccessData {
    json::StringOrInt uid;
    std::optional<std::string> sid;

    static constexpr std::string_view expectation = "struct AuthSuccessData";
    static auto const& fields()
    {
        static std::array<json::Field<AuthSuccessData>, 2> const list{
            json::required("uid", &AuthSuccessData::uid),
            json::optional("sid", &AuthSuccessData::sid),
        };
        return list;
    }
};

struct AuthStatusData {
    std::string status;
    std::optional<AuthSuccessData> data;

    static constexpr std::string_view expectation = "struct AuthStatusData";
    static auto const& fields()
    {
        static std::array<json::Field<AuthStatusData>, 2> const list{
            json::required("status", &AuthStatusData::status),
            json::optional("data", &AuthStatusData::data),
        };
        return list;
    }
};

using TicketResponse = Envelope<TicketInfo, envelope_names::TicketResponse>;
using AuthStatusResponse = Envelope<AuthStatusData, envelope_names::AuthStatusResponse>;

// The ids a sign-in answer set by Set-Cookie; an empty value counts as set.
struct AuthCookies {
    std::optional<std::string> uid;
    std::optional<std::string> sid;
};
// Every Set-Cookie header in order, a later one replacing an earlier; a header with a byte other
// than tab or visible ASCII is skipped whole.
AuthCookies read_auth_cookies(std::vector<std::pair<std::string, std::string>> const& headers);

struct AuthResult {
    std::string status;
    std::optional<std::string> uid;
    std::optional<std::string> sid;
};
void to_json(nlohmann::ordered_json& json, AuthResult const& result);

inline constexpr std::string_view auth_success_status = "success";
// Only the exact status "success" yields ids: the body's uid with the cookie's session id (else the
// body's); without a body record, both from the cookies, provided a uid cookie was set.
AuthResult apply_sign_in_rule(AuthStatusData const& status, AuthCookies const& cookies);

std::expected<TicketInfo, std::string> get_auth_ticket(http::HttpClient& client, std::string const& api_url,
                                                       CancelToken const& cancel = {});
std::expected<AuthResult, std::string> check_auth_status(http::HttpClient& client, std::string const& api_url,
                                                         std::string const& ticket_id, std::string const& ticket_secret,
                                                         CancelToken const& cancel = {});
std::expected<AuthResult, std::string> manual_auth(http::HttpClient& client, std::string const& api_url,
                                                   std::string const& encrypted_payload,
                                                   CancelToken const& cancel = {});

}  // namespace tovi::api
