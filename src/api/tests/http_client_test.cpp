#include "api/http_client.h"
#include "api/testing/fake_service.h"
#include "api/tests/random_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <span>

namespace tovi::api::http {
namespace {

using namespace std::chrono_literals;
using test::FakeService;
using test::Reply;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { test::clear_proxy_environment(); }

    Executor executor{system_clock(), 2};
    FakeService service;
    HttpClient client{executor};
};

TEST_F(HttpClientTest, SendsHeadersAndReadsTheAnswer)
{
    service.script("/echo", {Reply{.status = 299,
                                   .body = "\xEF\xBB\xBFhi\xFF",
                                   .content_type = "text/plain",
                                   .headers = {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}}}});
    auto response = client.send(
        {.method = "POST", .url = service.base_url() + "/echo?x=1", .headers = {{"Cookie", "sid=S;"}}, .body = "{}"});
    ASSERT_TRUE(response) << response.error().text();
    EXPECT_EQ(response->status(), 299);
    EXPECT_EQ(response->header("set-cookie"), "a=1");
    EXPECT_EQ(std::ranges::count_if(response->headers(), [](auto const& h) { return h.first == "Set-Cookie"; }), 2);
    auto text = response->text();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "hi\xEF\xBF\xBD");  // mark removed, malformed byte replaced

    auto const seen = service.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/echo?x=1");
    EXPECT_EQ(seen.body, "{}");
    EXPECT_EQ(seen.header("Cookie"), "sid=S;");
    EXPECT_EQ(seen.header("Accept"), "*/*");
    EXPECT_FALSE(seen.header("User-Agent"));
    EXPECT_FALSE(seen.header("Expect"));
}

TEST_F(HttpClientTest, AnswerLargerThanTheCapIsAnErrorNotAllocation)
{
    service.script("/huge", {Reply{.status = 200, .body = std::string(max_answer_bytes + 1, 'x')},
                             Reply{.status = 200, .body = std::string(max_answer_bytes, 'x')}});
    auto huge = client.send({.url = service.base_url() + "/huge"});
    ASSERT_TRUE(huge) << huge.error().text();
    auto const body = huge->bytes();
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().kind, ErrorKind::Body);
    EXPECT_EQ(body.error().cause, "the answer is larger than 16777216 bytes");

    auto at_the_cap = client.send({.url = service.base_url() + "/huge"});
    ASSERT_TRUE(at_the_cap) << at_the_cap.error().text();
    auto const whole = at_the_cap->bytes();
    ASSERT_TRUE(whole) << whole.error().text();
    EXPECT_EQ(whole->size(), max_answer_bytes);
}

TEST_F(HttpClientTest, StreamsABodyPastTheCapPieceByPiece)
{
    auto const body = test::random_bytes(max_answer_bytes + 1, 7);
    service.script("/large", {Reply{.status = 200, .body = body, .content_type = "application/octet-stream"}});
    auto response = client.send({.url = service.base_url() + "/large"});
    ASSERT_TRUE(response) << response.error().text();
    std::string received;
    std::size_t pieces = 0;
    auto const streamed = response->stream([&](std::string_view piece) {
        received += piece;
        ++pieces;
        return true;
    });
    ASSERT_TRUE(streamed) << streamed.error().text();
    EXPECT_TRUE(received == body);
    EXPECT_GT(pieces, 1u);

    auto stopped = client.send({.url = service.base_url() + "/large"});
    ASSERT_TRUE(stopped) << stopped.error().text();
    auto const refused = stopped->stream([](std::string_view) { return false; });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::Body);
    EXPECT_EQ(refused.error().cause, "the reader stopped the transfer");
}

TEST_F(HttpClientTest, RefusesRequestsThatCannotBeBuilt)
{
    struct Case {
        std::string_view name;
        Request request;
        std::string error;
    };
    auto const base = service.base_url();
    Case const cases[] = {
        {"line break in a header value",
         {.url = base + "/x", .headers = {{"Cookie", "sid=S\r\nX-Injected: 1;"}}},
         "builder error: failed to parse header value"},
        {"control byte in a header value",
         {.url = base + "/x", .headers = {{"Cookie", std::string("sid=\x01;")}}},
         "builder error: failed to parse header value"},
        {"not an absolute URL", {.url = "/api/voice/asr/v2"}, "builder error: "},
        {"other scheme",
         {.url = "ftp://127.0.0.1/x"},
         "builder error for url (ftp://127.0.0.1/x): URL scheme is not allowed"},
        {"plain http off loopback",
         {.url = "http://service.example/x", .transport = Transport::SecureOrLoopback},
         "builder error for url (http://service.example/x): plain http is refused outside the loopback address"},
        {"a name that only looks like loopback",
         {.url = "http://127.example/x", .transport = Transport::SecureOrLoopback},
         "builder error for url (http://127.example/x): plain http is refused outside the loopback address"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto response = client.send(c.request);
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error().kind, ErrorKind::Builder);
        EXPECT_TRUE(response.error().text().starts_with(c.error)) << response.error().text();
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(HttpClientTest, CookieNeverFollowsARedirectToAnotherOrigin)
{
    FakeService other;
    service.script("/away", {Reply::redirect(307, other.base_url() + "/landing")});
    service.script("/home", {Reply::redirect(302, "/landing")});
    service.script("/landing", {Reply::json(200, "same")});
    other.script("/landing", {Reply::json(200, "other")});
    Request const request{.method = "POST", .url = "", .headers = {{"Cookie", "sid=S;"}}, .body = "payload"};

    auto away = request;
    away.url = service.base_url() + "/away";
    auto response = client.send(away);
    ASSERT_TRUE(response) << response.error().text();
    EXPECT_EQ(response->bytes().value_or(""), "other");
    auto const landed = other.requests().at(0);
    EXPECT_FALSE(landed.header("Cookie"));
    EXPECT_EQ(landed.method, "POST");  // 307 keeps method and body
    EXPECT_EQ(landed.body, "payload");

    auto home = request;
    home.url = service.base_url() + "/home";
    response = client.send(home);
    ASSERT_TRUE(response) << response.error().text();
    auto const same = service.requests().back();
    EXPECT_EQ(same.header("Cookie"), "sid=S;");
    EXPECT_EQ(same.method, "GET");  // 302 turns a POST into a GET
}

// A form's parts are read from the caller's memory while they are sent. Sending them again must
// start them over: after a 307, and when libcurl finds the reused connection closed under the
// request and sends it anew on a fresh one (it rewinds the parts it had already read).
TEST_F(HttpClientTest, FormPartsAreSentWholeAgainWhenTheRequestIsRepeated)
{
    auto const file = test::random_bytes(2'000'000, 11);
    struct Case {
        std::string_view name;
        std::string path;
        std::vector<Reply> replies;
    };
    Case const cases[] = {
        {"307 redirect", "/moved", {Reply::redirect(307, "/landed")}},
        {"reused connection closed", "/dropped", {Reply::close(), Reply::json(200, "ok")}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService target;
        target.script("/warm", {Reply::json(200, "warm")});
        target.script("/landed", {Reply::json(200, "ok")});
        target.script(c.path, c.replies);
        {
            // An earlier exchange leaves a connection in the pool for the form to reuse.
            auto warm = client.send({.url = target.base_url() + "/warm"});
            ASSERT_TRUE(warm && warm->bytes()) << (warm ? "" : warm.error().text());
        }

        Request const request{.method = "POST",
                              .url = target.base_url() + c.path,
                              .form = {{"file", file, "recording.ogg", "audio/ogg"}, {"note", "small"}}};
        auto response = client.send(request);
        ASSERT_TRUE(response) << response.error().text();
        EXPECT_EQ(response->status(), 200);

        auto const seen = target.requests();
        ASSERT_EQ(seen.size(), 3u);  // the warm-up, then the form twice
        for (auto const& received : std::span(seen).subspan(1)) {
            SCOPED_TRACE(received.path);
            auto const* part = received.part("file");
            ASSERT_TRUE(part);
            EXPECT_EQ(part->content.size(), file.size());
            EXPECT_TRUE(part->content == file) << "the file part arrived changed";
            ASSERT_TRUE(received.part("note"));
            EXPECT_EQ(received.part("note")->content, "small");
        }
        target.stop();
    }
}

TEST_F(HttpClientTest, RedirectsOnlyToHttpAndAtMostTenTimes)
{
    service.script("/ftp", {Reply::redirect(301, "ftp://127.0.0.1/file")});
    service.script("/loop", {Reply::redirect(302, "/loop")});
    auto ftp = client.send({.url = service.base_url() + "/ftp"});
    ASSERT_FALSE(ftp);
    EXPECT_EQ(ftp.error().text(), "error following redirect for url (ftp://127.0.0.1/file): URL scheme is not allowed");
    auto loop = client.send({.url = service.base_url() + "/loop"});
    ASSERT_FALSE(loop);
    EXPECT_EQ(loop.error().text(),
              "error following redirect for url (" + service.base_url() + "/loop): too many redirects");
    EXPECT_EQ(service.requests().size(), 1u + 11u);
}

TEST(HttpClientTls, VerifiesThePeerAlways)
{
    if (!FakeService::serves_tls())
        GTEST_SKIP() << "The fake service has no TLS server here: cpp-httplib serves TLS with OpenSSL only";
    test::clear_proxy_environment();
    Executor executor(system_clock(), 1);
    FakeService service(FakeService::Transport::Https);
    service.script("/x", {Reply::json(200, "secure")});

    HttpClient system_store(executor);
    auto refused = system_store.send({.url = service.base_url() + "/x"});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().connect);
    EXPECT_TRUE(refused.error().text().starts_with("error sending request for url (" + service.base_url() + "/x): "))
        << refused.error().text();
    EXPECT_TRUE(service.requests().empty());

    HttpClient trusting_test_ca(executor, {.trusted_ca_pem = service.ca_pem()});
    auto accepted = trusting_test_ca.send({.url = service.base_url() + "/x"});
    ASSERT_TRUE(accepted) << accepted.error().text();
    EXPECT_EQ(accepted->bytes().value_or(""), "secure");
}

TEST(HttpClientLimits, TimeLimitAndCancellationEndTheTransfer)
{
    test::clear_proxy_environment();
    ManualClock clock;
    Executor executor(clock, 1);
    FakeService service;
    HttpClient client(executor);
    service.script("/hang", {Reply::hang()});
    service.script("/stall", {Reply::stall_after_headers()});
    auto const url = service.base_url();

    auto hanging = std::async(std::launch::async, [&] { return client.send({.url = url + "/hang", .timeout = 10s}); });
    ASSERT_TRUE(service.wait_for_requests(1));
    clock.advance(10s);
    ASSERT_EQ(hanging.wait_for(5s), std::future_status::ready);
    auto timed_out = hanging.get();
    ASSERT_FALSE(timed_out);
    EXPECT_TRUE(timed_out.error().timeout);
    EXPECT_EQ(timed_out.error().text(), "error sending request for url (" + url + "/hang): operation timed out");

    // The limit covers the body too.
    auto stalled = client.send({.url = url + "/stall", .timeout = 10s});
    ASSERT_TRUE(stalled) << stalled.error().text();
    auto body = std::async(std::launch::async, [&] { return stalled->bytes(); });
    clock.advance(10s);
    ASSERT_EQ(body.wait_for(5s), std::future_status::ready);
    auto body_failure = body.get();
    ASSERT_FALSE(body_failure);
    EXPECT_EQ(body_failure.error().kind, ErrorKind::Body);
    EXPECT_TRUE(body_failure.error().timeout);

    CancelSource cancel;
    auto cancelled =
        std::async(std::launch::async, [&] { return client.send({.url = url + "/hang"}, cancel.token()); });
    ASSERT_TRUE(service.wait_for_requests(3));
    cancel.cancel();
    ASSERT_EQ(cancelled.wait_for(5s), std::future_status::ready);
    auto abandoned = cancelled.get();
    ASSERT_FALSE(abandoned);
    EXPECT_TRUE(abandoned.error().cancelled);
    service.stop();
}

TEST(HttpClientFailures, ConnectionFailuresAreMarked)
{
    test::clear_proxy_environment();
    Executor executor(system_clock(), 1);
    HttpClient client(executor);
    std::string url;
    {
        FakeService gone;
        url = gone.base_url() + "/x";
    }
    auto refused = client.send({.url = url});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().connect);
    EXPECT_EQ(refused.error().kind, ErrorKind::Request);
}

TEST(HttpClientTransport, PlainHttpCountsAsLoopbackOnlyForLoopbackLiterals)
{
    struct Case {
        std::string_view url;
        bool allowed;
    };
    // The URL parser writes short and octal forms as the address they stand for (127.0.0.0, 127.0.0.1),
    // and that is the address the transfer goes to.
    Case const cases[] = {
        {"https://api.example/x", true}, {"http://localhost:81/x", true},    {"http://[::1]/x", true},
        {"http://127.0.0.1/x", true},    {"http://127.255.1.9:8080/", true}, {"http://127.0.0/x", true},
        {"http://127.0.0.01/x", true},   {"http://128.0.0.1/x", false},      {"http://127.example.com/x", false},
        {"http://127.0.0.1.5/x", false}, {"http://127.256.0.1/x", false},    {"http://1270.0.0.1/x", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_secure_or_loopback(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace tovi::api::http
