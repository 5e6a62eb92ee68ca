#include "api/service_client.h"

#include <gtest/gtest.h>

namespace tovi::api {
namespace {

using Slot = Guarded<std::optional<std::string>>;

TEST(BuildCookieHeader, JoinsTheStoredIdsAndSkipsPoisonedOnes)
{
    struct Case {
        std::string_view name;
        std::optional<std::string> sid, uid;
        bool poison_sid;
        std::string cookie;
    };
    Case const cases[] = {
        {"nothing stored", {}, {}, false, ""},
        {"user id only", {}, "U", false, "uid=U;"},
        {"both", "S", "U", false, "sid=S;uid=U;"},
        {"empty session id still counts", "", {}, false, "sid=;"},
        {"poisoned session lock", "S", "U", true, "uid=U;"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Slot sid(c.sid), uid(c.uid);
        if (c.poison_sid)
            sid.poison();
        SessionIds session{sid, uid};
        EXPECT_EQ(build_cookie_header(session), c.cookie);
    }
}

TEST(CookieForms, SessionCookieGoesOnlyToTheConfiguredServiceOverHttpsOrLoopback)
{
    struct Case {
        std::string_view name;
        std::string configured, url;
        bool attached;
    };
    Case const cases[] = {
        {"the configured service", "https://api.example.com", "https://api.example.com/api/voice/hotword", true},
        {"default port written out", "https://api.example.com", "https://API.example.com:443/x", true},
        {"another host", "https://api.example.com", "https://evil.example.com/x", false},
        {"another port", "https://api.example.com", "https://api.example.com:8443/x", false},
        {"plain http to the same host", "https://api.example.com", "http://api.example.com/x", false},
        {"plain http even when configured so", "http://api.example.com", "http://api.example.com/x", false},
        {"plain http on the loopback address", "http://127.0.0.1:8080", "http://127.0.0.1:8080/x", true},
        {"nothing configured", "", "https://api.example.com/x", false},
        {"unreadable URL", "https://api.example.com", "not a url", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Slot sid(std::optional<std::string>("S")), uid(std::optional<std::string>("U"));
        SessionIds session{sid, uid, c.configured};
        http::Request request{.url = c.url};
        EXPECT_EQ(attach_session_cookie(request, session), c.attached);
        EXPECT_EQ(request.headers.empty(), !c.attached);
        EXPECT_EQ(request.transport == http::Transport::SecureOrLoopback, c.attached)
            << "a request with the cookie never follows a redirect to plain http";
    }
}

TEST(CookieForms, AccountAndEventFormsFromArguments)
{
    EXPECT_EQ(build_account_cookie("S", "U"), "sid=S; uid=U; ");
    EXPECT_EQ(build_account_cookie("", std::nullopt), "sid=; ");
    EXPECT_EQ(build_account_cookie(std::nullopt, std::nullopt), "");
    EXPECT_EQ(build_cookie_header_with_tid("T", "U", "S"), "tid=T; uid=U; sid=S;");
    EXPECT_EQ(build_cookie_header_with_tid("T", std::nullopt, "S"), "tid=T; sid=S;");
    EXPECT_EQ(build_cookie_header_with_tid("", std::nullopt, std::nullopt), "tid=;");
}

TEST(TruncateForLog, CountsCodePointsNotBytes)
{
    std::string const fifty(50, 'a');
    EXPECT_EQ(truncate_for_log(fifty, 50), fifty);
    EXPECT_EQ(truncate_for_log(fifty + "b", 50), fifty + "...");
    std::string chinese;
    for (int i = 0; i < 30; ++i)
        chinese += "\xE4\xB8\xAD";
    EXPECT_EQ(truncate_for_log(chinese, 50), chinese);
    EXPECT_EQ(truncate_for_log(chinese, 2), "\xE4\xB8\xAD\xE4\xB8\xAD...");
}

TEST(StatusText, UsesTheStandardPhraseOrSaysUnknown)
{
    EXPECT_EQ(status_text(404), "404 Not Found");
    EXPECT_EQ(status_text(502), "502 Bad Gateway");
    EXPECT_EQ(status_text(300), "300 Multiple Choices");
    EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

TEST(JsonHelpers, BodiesAreSortedCompactAndSafe)
{
    nlohmann::json body;
    body["polishMode"] = "x";
    body["enableSearch"] = true;
    body["bad"] = std::string("\xFF");
    EXPECT_EQ(json_request_body(body), "{\"bad\":\"\xEF\xBF\xBD\",\"enableSearch\":true,\"polishMode\":\"x\"}");

    nlohmann::ordered_json payload;
    payload["ratio"] = json_f32(0.3f);
    payload["one"] = json_f32(1.0f);
    payload["nan"] = json_f32(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(dump_json(payload), R"({"ratio":0.3,"one":1.0,"nan":null})");
}

TEST(FailureTexts, FollowTheCatalogue)
{
    http::HttpError const timeout{http::ErrorKind::Request, "https://h/p", "operation timed out", true};
    EXPECT_EQ(failure::request_failed(timeout),
              "HTTP request failed: error sending request for url (https://h/p): operation timed out");
    EXPECT_EQ(failure::attempt_failed(1, 2, timeout),
              "HTTP request failed [attempt 1/2]: error sending request for url (https://h/p): operation timed out");
    EXPECT_EQ(failure::http_error(404, ""), "HTTP error 404 Not Found: ");
    EXPECT_EQ(failure::http_error_status(502), "HTTP error: 502 Bad Gateway");
    EXPECT_EQ(failure::api_error(-3, "m"), "API error -3: m");
}

TEST(FailureTexts, TextsFromAnAnswerAreCut)
{
    std::string const page(52 * 1024 * 1024, 'x');  // an error page as big as one met in the wild
    EXPECT_EQ(failure::http_error(500, page),
              "HTTP error 500 Internal Server Error: " + std::string(failure_text_limit, 'x') + "...");
    EXPECT_EQ(failure::api_error(7, page), "API error 7: " + std::string(failure_text_limit, 'x') + "...");
}

TEST(Urls, RedactionHidesCredentialsAndQueryValues)
{
    struct Case {
        std::string_view url, logged;
    };
    Case const cases[] = {
        {"https://user:pw@h.example/p?ticketSecret=abc&x=1", "https://h.example/p?ticketSecret=***&x=***"},
        {"http://127.0.0.1:8080//api", "http://127.0.0.1:8080//api"},
        // Otherwise as given: no slash for an empty path, the scheme as written.
        {"https://voice.example.com", "https://voice.example.com"},
        {"https://user:pw@h.example", "https://h.example"},
        {"HTTPS://Voice.example.com?key=v#top", "HTTPS://Voice.example.com?key=***#top"},
        {"https://h.example/", "https://h.example/"},
        {"not a url", "(unreadable URL)"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(http::redact_url(c.url), c.logged);
    EXPECT_EQ(http::origin_of("HTTPS://Api.Example/x"), "https://api.example:443");
    EXPECT_EQ(http::origin_of("http://127.0.0.1:81/x"), "http://127.0.0.1:81");
    EXPECT_FALSE(http::origin_of("ftp://h/x"));
    EXPECT_FALSE(http::origin_of("not a url"));
}

}  // namespace
}  // namespace tovi::api
