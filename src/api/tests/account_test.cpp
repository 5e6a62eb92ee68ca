#include "api/account.h"
#include "api/tests/service_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tovi::api::test {
namespace {

class AccountTest : public ServiceTest {};

std::string envelope(std::string_view user)
{
    return fmt::format(R"({{"errCode":0,"errMsg":"","data":{{"user":{}}}}})", user);
}

TEST_F(AccountTest, UserInfoFromTheAccountRecord)
{
    struct Case {
        std::string_view name;
        std::string user;
        std::string answer;
    };
    Case const cases[] = {
        {"full record",
         R"({"uid":"U1","userName":"Ann","email":"a@x","superUser":0,"expiryDate":"2027-01-01","extra":[1]})",
         R"({"id":"U1","name":"Ann","email":"a@x","isPremium":true,"createdAt":"2027-01-01"})"},
        {"integer uid, nothing else", R"({"uid":12345})",
         R"({"id":"12345","name":null,"email":null,"isPremium":false,"createdAt":""})"},
        {"super user 1", R"({"uid":"U","superUser":1,"expiryDate":null})",
         R"({"id":"U","name":null,"email":null,"isPremium":true,"createdAt":""})"},
        {"super user 2", R"({"uid":"U","superUser":2})",
         R"({"id":"U","name":null,"email":null,"isPremium":false,"createdAt":""})"},
        {"empty expiry date", R"({"uid":"U","expiryDate":""})",
         R"({"id":"U","name":null,"email":null,"isPremium":true,"createdAt":""})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService local;
        local.script("/api/my-info", {Reply::json(200, envelope(c.user))});
        EXPECT_EQ(answered(get_user_info(client, local.base_url(), {})), c.answer);
    }
}

TEST_F(AccountTest, UserInfoFailures)
{
    struct Case {
        std::string_view name;
        Reply reply;
        std::string answer;
    };
    Case const cases[] = {
        {"status", Reply::json(401, R"({"errCode":401,"errMsg":"x"})"),
         R"(error: HTTP error 401 Unauthorized: {"errCode":401,"errMsg":"x"})"},
        {"HTML page", Reply::json(200, "<html>"), "error: Failed to parse response: expected value at line 1 column 1"},
        {"superUser as float", Reply::json(200, envelope(R"({"uid":"U","superUser":1.0})")),
         "error: Failed to parse response: invalid type: floating point `1.0`, expected i32 at line 1 column 66"},
        {"user missing beats errCode", Reply::json(200, R"({"errCode":5,"errMsg":"no","data":{}})"),
         "error: Failed to parse response: missing field `user` at line 1 column 36"},
        {"null user", Reply::json(200, R"({"errCode":0,"errMsg":"","data":{"user":null}})"),
         "error: Failed to parse response: invalid type: null, expected struct ApiUser at line 1 column 44"},
        {"API error", Reply::json(200, R"({"errCode":401,"errMsg":"expired","data":{"user":{"uid":"U"}}})"),
         "error: API error 401: expired"},
        {"no data", Reply::json(200, R"({"errCode":0,"errMsg":"","data":null})"),
         "error: API returned success but no data found"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService local;
        local.script("/api/my-info", {c.reply});
        log::test::LogCapture lines;
        auto const result = get_user_info(client, local.base_url(), {});
        EXPECT_EQ(answered(result), c.answer);
        if (!result && !c.answer.starts_with("error: HTTP error")) {
            EXPECT_TRUE(lines.logged("[API] get_user_info: " + result.error()));
        }
    }
}

TEST_F(AccountTest, UserInfoLogsNoAccountData)
{
    service.script("/api/my-info",
                   {Reply::json(200, envelope(R"({"uid":"U-secret","userName":"Ann Q","email":"ann@q.example"})")),
                    Reply::json(500, "Ann Q <ann@q.example> is locked")});
    // The page passes the base URL: a credential in it stays out of the log.
    auto const with_credential =
        "http://user:pw-secret@" + service.base_url().substr(std::string_view("http://").size());
    ASSERT_TRUE(get_user_info(client, with_credential, {"U-secret", "S-secret"}));
    EXPECT_EQ(answered(get_user_info(client, service.base_url(), {})),
              "error: HTTP error 500 Internal Server Error: Ann Q <ann@q.example> is locked");
    EXPECT_TRUE(log.logged("[API] get_user_info: HTTP error 500 Internal Server Error: <31 bytes>"));
    EXPECT_TRUE(log.logged("[API] get_user_info: Starting, url=" + service.base_url() + ", uid=present, sid=present"));
    EXPECT_TRUE(log.logged("[API] get_user_info: HTTP status=200 OK"));
    EXPECT_TRUE(log.logged("[API] get_user_info: Success! name=present, email=present"));
    for (auto secret : {"U-secret", "S-secret", "pw-secret", "Ann Q", "ann@q.example"})
        EXPECT_TRUE(log.never_logged(secret));
}

TEST_F(AccountTest, AccountCookieComesFromTheArguments)
{
    struct Case {
        std::string_view name;
        AccountIds ids;
        std::optional<std::string> cookie;  // as received: a server drops the header's trailing blank
    };
    Case const cases[] = {
        {"neither", {}, std::nullopt},
        {"uid only", {"U", {}}, "uid=U;"},
        {"sid only", {{}, "S"}, "sid=S;"},
        {"empty sid still written", {"U", ""}, "sid=; uid=U;"},
    };
    service.script("/api/my-info", {Reply::json(200, envelope(R"({"uid":"U"})"))});
    service.script("/api/logout", {Reply::json(204, "")});
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const before = service.requests().size();
        EXPECT_TRUE(get_user_info(client, service.base_url(), c.ids));
        EXPECT_EQ(answered(logout(client, service.base_url(), c.ids)), "null");
        auto const requests = service.requests();
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_EQ(requests[before].method, "GET");
        EXPECT_EQ(requests[before + 1].method, "POST");
        EXPECT_EQ(requests[before + 1].path, "/api/logout");
        for (auto const& request : {requests[before], requests[before + 1]})
            EXPECT_EQ(request.header("Cookie"), c.cookie);
    }
    EXPECT_TRUE(log.logged("[API] logout: HTTP status=204 No Content"));
}

TEST_F(AccountTest, LogoutFailures)
{
    service.script("/api/logout", {Reply::json(401, "who?")});
    EXPECT_EQ(answered(logout(client, service.base_url(), {"U", "S"})), "error: HTTP error 401 Unauthorized: who?");
    EXPECT_TRUE(log.logged("[API] logout: HTTP error 401 Unauthorized: who?"));

    auto const unsent = logout(client, "not a url", {});
    ASSERT_FALSE(unsent);
    EXPECT_TRUE(unsent.error().starts_with("HTTP request failed: "));
    EXPECT_TRUE(log.logged("[API] logout: Starting, url=(unreadable URL)"));
    EXPECT_TRUE(log.logged("[API] logout: " + unsent.error()));
}

}  // namespace
}  // namespace tovi::api::test
