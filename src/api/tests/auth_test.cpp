#include "api/auth.h"
#include "api/tests/service_fixture.h"

#include <gtest/gtest.h>

namespace tovi::api::test {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

class AuthTest : public ServiceTest {};

TEST_F(AuthTest, TicketAnswersAndFailures)
{
    struct Case {
        std::string_view name;
        Reply reply;
        std::string answer;
        bool logged;
    };
    Case const cases[] = {
        {"ticket", Reply::json(200, R"({"errCode":0,"errMsg":"","data":{"ticketId":"T1","ticketSecret":"X","n":1}})"),
         R"({"ticketId":"T1","ticketSecret":"X"})", false},
        {"errCode decides nothing",
         Reply::json(200, R"({"errCode":7,"errMsg":"e","data":{"ticketSecret":"X","ticketId":"T"}})"),
         R"({"ticketId":"T","ticketSecret":"X"})", false},
        {"no data", Reply::json(200, R"({"errCode":0,"errMsg":"busy","data":null})"), "error: busy", false},
        {"no data, empty errMsg", Reply::json(200, R"({"errCode":0,"errMsg":""})"), "error: ", false},
        {"status only", Reply::json(503, R"({"errCode":1,"errMsg":"down"})"),
         "error: HTTP error: 503 Service Unavailable", false},
        {"secret missing", Reply::json(200, R"({"errCode":0,"errMsg":"","data":{"ticketId":"T"}})"),
         "error: Failed to parse response: error decoding response body: missing field `ticketSecret` at line 1 column "
         "48",
         true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService local;
        local.script("/api/client/auth/ticket", {c.reply});
        log::test::LogCapture lines;
        EXPECT_EQ(answered(get_auth_ticket(client, local.base_url())), c.answer);
        EXPECT_EQ(lines.logged("[API] get_auth_ticket: Failed to parse response: "), c.logged);
        EXPECT_TRUE(lines.never_logged("\"X\""));
        auto const requests = local.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_FALSE(requests[0].header("Cookie"));
    }
}

TEST_F(AuthTest, TicketRequestFailureIsLogged)
{
    auto const result = get_auth_ticket(client, unreachable_url());
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("HTTP request failed: error sending request"));
    EXPECT_TRUE(log.logged("[API] get_auth_ticket: HTTP request failed: "));
}

TEST_F(AuthTest, BaseUrlIsJoinedVerbatim)
{
    service.script("//api/client/auth/ticket",
                   {Reply::json(200, R"({"errCode":0,"errMsg":"","data":{"ticketId":"a","ticketSecret":"b"}})")});
    EXPECT_TRUE(get_auth_ticket(client, service.base_url() + "/"));
    EXPECT_EQ(only_request().path, "//api/client/auth/ticket");
}

TEST(ReadAuthCookies, TakesUidAndSidFromSetCookieHeaders)
{
    struct Case {
        std::string_view name;
        Headers headers;
        std::optional<std::string> uid, sid;
    };
    Case const cases[] = {
        {"attributes ignored", {{"Set-Cookie", "sid=S1; Path=/; HttpOnly"}, {"set-cookie", "uid=U1"}}, "U1", "S1"},
        {"later wins", {{"Set-Cookie", "sid=A"}, {"Set-Cookie", "sid=B"}}, {}, "B"},
        {"value keeps further = and is trimmed", {{"Set-Cookie", " sid = a=b= ; x"}}, {}, "a=b="},
        {"empty value counts", {{"Set-Cookie", "uid="}}, "", {}},
        {"no = is skipped", {{"Set-Cookie", "uid"}, {"Set-Cookie", "sid;uid=x"}}, {}, {}},
        {"a byte above 126 anywhere skips the header", {{"Set-Cookie", "sid=S; Path=/\xC3\xA9"}}, {}, {}},
        {"other names and headers ignored",
         {{"Set-Cookie", "SID=x"}, {"Cookie", "sid=y"}, {"Set-Cookie", "uid2=z"}},
         {},
         {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const cookies = read_auth_cookies(c.headers);
        EXPECT_EQ(cookies.uid, c.uid);
        EXPECT_EQ(cookies.sid, c.sid);
    }
}

TEST_F(AuthTest, StatusFollowsTheSignInRule)
{
    struct Case {
        std::string_view name;
        std::string data;
        Headers cookies;
        std::string answer;
    };
    Case const cases[] = {
        {"pending",
         R"({"status":"pending","data":{"uid":"U","sid":"S"}})",
         {{"Set-Cookie", "uid=C"}},
         R"({"status":"pending","uid":null,"sid":null})"},
        {"status compared exactly",
         R"({"status":"Success","data":{"uid":"U"}})",
         {},
         R"({"status":"Success","uid":null,"sid":null})"},
        {"trailing blank",
         R"({"status":"success ","data":{"uid":"U"}})",
         {},
         R"({"status":"success ","uid":null,"sid":null})"},
        {"cookie sid wins over body",
         R"({"status":"success","data":{"uid":"U","sid":"body"}})",
         {{"Set-Cookie", "sid=cookie"}, {"Set-Cookie", "uid=ignored"}},
         R"({"status":"success","uid":"U","sid":"cookie"})"},
        {"body uid only",
         R"({"status":"success","data":{"uid":"U"}})",
         {},
         R"({"status":"success","uid":"U","sid":null})"},
        {"integer uid",
         R"({"status":"success","data":{"uid":12345,"sid":"S"}})",
         {},
         R"({"status":"success","uid":"12345","sid":"S"})"},
        {"no inner data: both cookies",
         R"({"status":"success"})",
         {{"Set-Cookie", "uid=CU"}, {"Set-Cookie", "sid=CS"}},
         R"({"status":"success","uid":"CU","sid":"CS"})"},
        {"no inner data: sid cookie alone is not enough",
         R"({"status":"success","data":null})",
         {{"Set-Cookie", "sid=CS"}},
         R"({"status":"success","uid":null,"sid":null})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService local;
        auto reply = Reply::json(200, R"({"errCode":0,"errMsg":"","data":)" + c.data + "}");
        reply.headers = c.cookies;
        local.script("/api/client/auth/status", {reply});
        log::test::LogCapture lines;
        EXPECT_EQ(answered(check_auth_status(client, local.base_url(), "T", "X")), c.answer);
        EXPECT_TRUE(lines.lines().empty());
    }
}

TEST_F(AuthTest, StatusFailures)
{
    struct Case {
        std::string_view name;
        Reply reply;
        std::string answer;
    };
    auto cookies_then_garbage = Reply::json(200, "<html>");
    cookies_then_garbage.headers = {{"Set-Cookie", "uid=U"}, {"Set-Cookie", "sid=S"}};
    Case const cases[] = {
        {"status only", Reply::json(401, "denied"), "error: HTTP error: 401 Unauthorized"},
        {"not JSON, cookies dropped", cookies_then_garbage,
         "error: Failed to parse response: error decoding response body: expected value at line 1 column 1"},
        {"status missing", Reply::json(200, R"({"errCode":0,"errMsg":"","data":{}})"),
         "error: Failed to parse response: error decoding response body: missing field `status` at line 1 column 34"},
        {"uid missing", Reply::json(200, R"({"errCode":0,"errMsg":"","data":{"status":"success","data":{}}})"),
         "error: Failed to parse response: error decoding response body: missing field `uid` at line 1 column 61"},
        {"no data", Reply::json(200, R"({"errCode":3,"errMsg":"expired"})"), "error: expired"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService local;
        local.script("/api/client/auth/status", {c.reply});
        EXPECT_EQ(answered(check_auth_status(client, local.base_url(), "T", "X")), c.answer);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AuthTest, StatusQueryIsFormEncoded)
{
    service.script("/api/client/auth/status",
                   {Reply::json(200, R"({"errCode":0,"errMsg":"","data":{"status":"wait"}})")});
    ASSERT_TRUE(check_auth_status(client, service.base_url(), "a b&c=d\xC3\xA9*-._~", ""));
    EXPECT_EQ(only_request().target, "/api/client/auth/status?ticketId=a+b%26c%3Dd%C3%A9*-._%7E&ticketSecret=");
}

TEST_F(AuthTest, StatusQueryFollowsAnExistingQuery)
{
    service.script("/api/client/auth/status",
                   {Reply::json(200, R"({"errCode":0,"errMsg":"","data":{"status":"wait"}})")});
    ASSERT_TRUE(check_auth_status(client, service.base_url() + "/api/client/auth/status?v=2&x=", "T", "X"));
    EXPECT_EQ(only_request().target, "/api/client/auth/status?v=2&x=/api/client/auth/status&ticketId=T&ticketSecret=X");
}

TEST_F(AuthTest, ManualSignInSendsThePayloadAndLogsNoSecrets)
{
    auto reply = Reply::json(
        200, R"({"errCode":0,"errMsg":"ok","data":{"status":"success","data":{"uid":"U-9","sid":"S-body"}}})");
    reply.headers = {{"Set-Cookie", "sid=S-cookie; HttpOnly"}};
    service.script("/api/client/auth/manual", {reply});

    EXPECT_EQ(answered(manual_auth(client, service.base_url(), "Z9q\"Z8")),
              R"({"status":"success","uid":"U-9","sid":"S-cookie"})");

    auto const request = only_request();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, R"({"encryptedPayload":"Z9q\"Z8"})");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_FALSE(request.header("Cookie"));
    EXPECT_EQ(log.lines_containing("[API] manual_auth: ").size(), 5u);
    EXPECT_TRUE(log.logged("[API] manual_auth: Target URL = " + service.base_url() + "/api/client/auth/manual"));
    EXPECT_TRUE(log.logged("[API] manual_auth: HTTP status = 200 OK"));
    EXPECT_TRUE(log.logged(
        R"([API] manual_auth: Parsed response = AuthStatusResponse { err_code: 0, err_msg: "ok", )"
        R"(data: Some(AuthStatusData { status: "success", data: Some(AuthSuccessData { uid: present, sid: present }) }) })"));
    EXPECT_TRUE(log.logged("[API] manual_auth: Returning uid=present, sid=present"));
    for (auto secret : {"Z9q", "U-9", "S-body", "S-cookie"})
        EXPECT_TRUE(log.never_logged(secret));
}

TEST_F(AuthTest, ManualSignInFailures)
{
    struct Case {
        std::string_view name;
        Reply reply;
        std::string answer;
        std::string_view line;
    };
    Case const cases[] = {
        {"status with body", Reply::json(400, "bad payload"), "error: HTTP error 400 Bad Request: bad payload",
         "[API] manual_auth: HTTP error body = bad payload"},
        {"status with empty body", Reply::json(500, ""),
         "error: HTTP error 500 Internal Server Error: ", "[API] manual_auth: HTTP error body = "},
        {"not the envelope", Reply::json(200, "[]"),
         "error: Failed to parse response: error decoding response body: invalid length 0, expected struct "
         "AuthStatusResponse with 3 elements at line 1 column 2",
         "[API] manual_auth: Failed to parse response: "},
        {"no data", Reply::json(200, R"({"errCode":9,"errMsg":"wrong payload"})"), "error: wrong payload",
         "[API] manual_auth: No data in response, err_msg=wrong payload"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService local;
        local.script("/api/client/auth/manual", {c.reply});
        log::test::LogCapture lines;
        EXPECT_EQ(answered(manual_auth(client, local.base_url(), "")), c.answer);
        EXPECT_TRUE(lines.logged(c.line));
        EXPECT_EQ(local.requests().at(0).body, R"({"encryptedPayload":""})");
    }
}

}  // namespace
}  // namespace tovi::api::test
