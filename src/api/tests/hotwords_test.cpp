#include "api/hotwords.h"
#include "api/tests/service_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>

namespace tovi::api::test {
namespace {

class HotwordsTest : public ServiceTest {};

constexpr std::string_view list_path = "/api/voice/hotword";
std::string const entry = R"({"id":"h1","word":"Tovi","createTime":"2026-12-01 10:00","extra":true})";
std::string const entry_json = R"({"id":"h1","word":"Tovi","createTime":"2026-12-01 10:00"})";

TEST_F(HotwordsTest, ListAnswersAndFailures)
{
    struct Case {
        std::string_view name;
        Reply reply;
        std::string answer;
    };
    Case const cases[] = {
        {"entries, extra keys dropped",
         Reply::json(200, R"({"errCode":0,"errMsg":"","data":[)" + entry + "," + entry + "]}"),
         "[" + entry_json + "," + entry_json + "]"},
        {"data missing", Reply::json(200, R"({"errCode":0,"errMsg":""})"), "[]"},
        {"data null", Reply::json(200, R"({"errCode":0,"errMsg":"","data":null})"), "[]"},
        {"one entry without createTime hides all",
         Reply::json(200, R"({"errCode":0,"errMsg":"","data":[)" + entry + R"(,{"id":"2","word":"w"}]})"),
         std::string(decode_failure) + "missing field `createTime` at line 1 column 125"},
        {"numeric id", Reply::json(200, R"({"errCode":0,"errMsg":"","data":[{"id":2,"word":"w","createTime":""}]})"),
         std::string(decode_failure) + "invalid type: integer `2`, expected a string at line 1 column 40"},
        {"null entry", Reply::json(200, R"({"errCode":0,"errMsg":"","data":[null]})"),
         std::string(decode_failure) + "invalid type: null, expected struct HotwordItem at line 1 column 37"},
        {"API error with empty message", Reply::json(200, R"({"errCode":3,"errMsg":""})"), "error: API error 3: "},
        {"envelope inside an HTTP error", Reply::json(401, R"({"errCode":401,"errMsg":"login"})"),
         R"(error: HTTP error 401 Unauthorized: {"errCode":401,"errMsg":"login"})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService local;
        local.script(std::string(list_path), {c.reply});
        log::test::LogCapture lines;
        EXPECT_EQ(answered(list_hotwords(client, configured_for(local), local.base_url())), c.answer);
        EXPECT_EQ(lines.lines().size(), 1u);  // the start line only
        auto const request = local.requests().at(0);
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("Cookie"), "sid=S-secret-1;uid=U-77;");
    }
}

// Each change command with its request, run against one scripted reply.
struct Change {
    std::string_view command;
    std::string method;
    std::string target;
    std::string body;
    std::function<std::string(http::HttpClient&, SessionIds, std::string const&)> run;
};

std::vector<Change> changes()
{
    return {
        {"add_hotword", "POST", "/api/voice/hotword", R"({"word":"new \"w\""})",
         [](auto& client, auto session, auto const& url) {
             return answered(add_hotword(client, session, url, "new \"w\""));
         }},
        {"update_hotword", "PUT", "/api/voice/hotword/h1", R"({"word":""})",
         [](auto& client, auto session, auto const& url) {
             return answered(update_hotword(client, session, url, "h1", ""));
         }},
        {"delete_hotword", "DELETE", "/api/voice/hotword/h1", "",
         [](auto& client, auto session, auto const& url) {
             return answered(delete_hotword(client, session, url, "h1"));
         }},
        {"clear_hotwords", "DELETE", "/api/voice/hotword", "",
         [](auto& client, auto session, auto const& url) { return answered(clear_hotwords(client, session, url)); }},
    };
}

bool returns_entry(Change const& change)
{
    return change.command == "add_hotword" || change.command == "update_hotword";
}

TEST_F(HotwordsTest, ChangeCommandsSendTheirRequestAndReadTheirAnswer)
{
    for (auto const& change : changes()) {
        SCOPED_TRACE(change.command);
        FakeService local;
        local.script(change.target, {Reply::json(200, R"({"errCode":0,"errMsg":"","data":)" + entry + "}")});
        log::test::LogCapture lines;
        EXPECT_EQ(change.run(client, configured_for(local), local.base_url()),
                  returns_entry(change) ? entry_json : "null");
        auto const request = local.requests().at(0);
        EXPECT_EQ(request.method, change.method);
        EXPECT_EQ(request.target, change.target);
        EXPECT_EQ(request.body, change.body);
        EXPECT_EQ(request.header("Content-Type").has_value(), !change.body.empty());
        EXPECT_EQ(request.header("Cookie"), "sid=S-secret-1;uid=U-77;");
        EXPECT_TRUE(lines.logged(fmt::format("[API] {} success", change.command)));
        EXPECT_TRUE(lines.never_logged("new \"w\""));
        EXPECT_TRUE(lines.never_logged("Tovi"));
    }
}

TEST_F(HotwordsTest, SessionCookieGoesOnlyToTheConfiguredService)
{
    for (auto const& change : changes()) {
        SCOPED_TRACE(change.command);
        FakeService elsewhere;  // another port: another origin than the configured service
        elsewhere.script(change.target, {Reply::json(200, R"({"errCode":0,"errMsg":"","data":)" + entry + "}")});
        (void)change.run(client, session, elsewhere.base_url());
        ASSERT_EQ(elsewhere.requests().size(), 1u);
        EXPECT_FALSE(elsewhere.requests()[0].header("Cookie").has_value());
    }
}

TEST_F(HotwordsTest, ChangeCommandFailures)
{
    struct Outcome {
        std::string answer;
        std::string line;  // after "[API] <command> "
    };
    struct Case {
        std::string_view name;
        Reply reply;
        Outcome entry, removal;  // add and update; delete and clear
    };
    std::string const parse_line = "parse error: Failed to parse response: ";
    std::string const empty_body = std::string(decode_failure) + "EOF while parsing a value at line 1 column 0";
    std::string const status = R"(error: HTTP error 500 Internal Server Error: {"errCode":1,"errMsg":"m"})";
    std::string const status_line = R"(HTTP error: 500 Internal Server Error {"errCode":1,"errMsg":"m"})";
    Case const cases[] = {
        {"errMsg alone",
         Reply::json(200, R"({"errCode":9,"errMsg":"duplicate"})"),
         {"error: duplicate", "API error: code=9, msg=duplicate"},
         {"error: duplicate", "API error: code=9, msg=duplicate"}},
        {"empty errMsg",
         Reply::json(200, R"({"errCode":9,"errMsg":""})"),
         {"error: ", "API error: code=9, msg="},
         {"error: ", "API error: code=9, msg="}},
        {"no data",
         Reply::json(200, R"({"errCode":0,"errMsg":"","data":null})"),
         {"error: API returned success but data is null", "success but data is null"},
         {"null", "success"}},
        {"empty body", Reply::json(200, ""), {empty_body, parse_line}, {empty_body, parse_line}},
        {"bad entry beats errCode",
         Reply::json(200, R"({"errCode":9,"errMsg":"x","data":{"word":"w","createTime":""}})"),
         {std::string(decode_failure) + "missing field `id` at line 1 column 61", parse_line},
         {"error: x", "API error: code=9, msg=x"}},
        {"status", Reply::json(500, R"({"errCode":1,"errMsg":"m"})"), {status, status_line}, {status, status_line}},
    };
    for (auto const& c : cases) {
        for (auto const& change : changes()) {
            SCOPED_TRACE(fmt::format("{}: {}", c.name, change.command));
            FakeService local;
            local.script(change.target, {c.reply});
            log::test::LogCapture lines;
            auto const& expected = returns_entry(change) ? c.entry : c.removal;
            EXPECT_EQ(change.run(client, configured_for(local), local.base_url()), expected.answer);
            EXPECT_TRUE(lines.logged(fmt::format("[API] {} {}", change.command, expected.line)));
        }
    }
}

TEST_F(HotwordsTest, RequestFailureIsLoggedAsReqError)
{
    auto const url = unreachable_url();
    for (auto const& change : changes()) {
        SCOPED_TRACE(change.command);
        EXPECT_TRUE(change.run(client, session, url).starts_with("error: HTTP request failed: "));
        EXPECT_TRUE(log.logged(fmt::format("[API] {} req error: HTTP request failed: ", change.command)));
    }
    EXPECT_TRUE(answered(list_hotwords(client, session, url)).starts_with("error: HTTP request failed: "));
}

TEST_F(HotwordsTest, HotwordIdStaysOnePathSegment)
{
    struct Case {
        std::string id;
        std::string target;
    };
    Case const cases[] = {
        {"../../x", "/api/voice/hotword/%2E%2E%2F%2E%2E%2Fx"},
        {"..", "/api/voice/hotword/%2E%2E"},
        {"a b?c#d", "/api/voice/hotword/a%20b%3Fc%23d"},
        {"", "/api/voice/hotword/"},
    };
    service.script("/api/voice/hotword/", {Reply::json(200, R"({"errCode":0,"errMsg":""})")});
    for (auto const& c : cases) {
        SCOPED_TRACE(c.id);
        auto const before = service.requests().size();
        (void)delete_hotword(client, session, service.base_url(), c.id);
        EXPECT_EQ(service.requests().at(before).target, c.target);
    }
    EXPECT_TRUE(log.logged("[API] delete_hotword success: id="));
}

TEST_F(HotwordsTest, NoStoredIdsMeansNoCookie)
{
    *sid.lock().value() = std::nullopt;
    *uid.lock().value() = std::nullopt;
    service.script("//api/voice/hotword", {Reply::json(200, R"({"errCode":0,"errMsg":"","data":[]})")});
    EXPECT_EQ(answered(list_hotwords(client, session, service.base_url() + "/")), "[]");
    EXPECT_EQ(only_request().target, "//api/voice/hotword");
    EXPECT_FALSE(only_request().header("Cookie"));
}

}  // namespace
}  // namespace tovi::api::test
