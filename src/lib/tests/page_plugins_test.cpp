// The plugins the pages call for the network, notifications and the system, on the real start-up:
// registered in order, held to the context's scopes, and doing what they answer.

#include "api/testing/fake_service.h"
#include "lib/testing/shell_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tovi {
namespace {

using api::test::FakeService;
using api::test::Reply;
using framework::Json;
using framework::OrderedJson;
using test::ShellFixture;

OrderedJson ok(OrderedJson value) { return {{"ok", true}, {"value", std::move(value)}}; }
OrderedJson rejected(std::string text) { return {{"ok", false}, {"error", std::move(text)}}; }

Json fetch_config(std::string url, Json more = Json::object())
{
    more["url"] = std::move(url);
    return {{"clientConfig", std::move(more)}};
}

TEST(PagePlugins, StartUpRegistersThemInOrder)
{
    ShellFixture shell({.start = false});
    EXPECT_EQ(shell.app().plugin_names(),
              (std::vector<std::string_view>{"window", "webview", "app", "autostart", "opener", "clipboard-manager",
                                             "store", "http", "notification", "os", "updater", "dialog", "process",
                                             "deep-link", "single-instance"}));
}

TEST(HttpFetch, EveryScopePatternAdmitsItsUrlsAndNothingElseGoesOut)
{
    ShellFixture shell;
    auto const site_host = std::string(TOVI_SITE_HOST);
    struct Case {
        std::string_view pattern;
        std::string url;
    };
    Case const admitted[] = {
        {"http://localhost:*/*", "http://localhost:5173/api"},
        {"http://127.0.0.1:*/*", "http://127.0.0.1:8080/x?y=1"},
        {"http://*.{site_host}/*", fmt::format("http://api.{}/v1", site_host)},
        {"https://*.{site_host}/*", fmt::format("https://api.{}/v1", site_host)},
        {"http://*:*/*", "http://example.org:8080/page"},
        {"https://*:*/*", "https://example.org/page"},
    };
    for (auto const& c : admitted) {
        SCOPED_TRACE(c.pattern);
        auto const answer = shell.invoke("main", "plugin:http|fetch", fetch_config(c.url));
        EXPECT_EQ(answer.value("ok", false), true) << answer.dump();
    }
    for (std::string const url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "http://127.0.0.1:8080/a b"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(shell.invoke("main", "plugin:http|fetch", fetch_config(url)),
                  rejected("url not allowed on the configured scope: " + url));
    }
    EXPECT_EQ(shell.invoke("main", "plugin:http|fetch",
                           fetch_config("http://127.0.0.1:8080/",
                                        {{"headers", Json::array({Json::array({"X-A", "1\r\nCookie: sid=x"})})}})),
              rejected("invalid args `headers` for command `fetch`: a header name or value holds a line break"));
}

TEST(HttpFetch, SendsReadsTheBodyAndCancels)
{
    FakeService service;
    service.script("/echo", {Reply::json(201, R"({"made":true})")});
    service.script("/hang", {Reply::hang()});
    ShellFixture shell;
    auto const fetched =
        shell.invoke("main", "plugin:http|fetch",
                     fetch_config(service.base_url() + "/echo",
                                  {{"method", "post"},
                                   {"headers", Json::array({Json::array({"Content-Type", "text/plain"})})},
                                   {"data", Json::array({104, 105})}}));
    auto const rid = fetched["value"];
    ASSERT_TRUE(rid.is_number()) << fetched.dump();
    auto const answer = shell.invoke("main", "plugin:http|fetch_send", {{"rid", rid}});
    ASSERT_EQ(answer.value("ok", false), true) << answer.dump();
    EXPECT_EQ(answer["value"]["status"], 201);
    EXPECT_EQ(answer["value"]["url"], service.base_url() + "/echo");
    auto const body_rid = answer["value"]["rid"];
    // A rid is its page's own.
    EXPECT_EQ(shell.invoke("result", "plugin:http|fetch_read_body", {{"rid", body_rid}}),
              rejected(fmt::format("resource id {} is invalid", body_rid.dump())));
    auto const body = shell.invoke("main", "plugin:http|fetch_read_body", {{"rid", body_rid}});
    std::string text;
    for (auto const& byte : body["value"])
        text.push_back(static_cast<char>(byte.get<int>()));
    EXPECT_EQ(text, R"({"made":true})");
    auto const seen = service.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "hi");
    EXPECT_EQ(seen.header("Content-Type"), "text/plain");

    auto const hanging = shell.invoke("main", "plugin:http|fetch", fetch_config(service.base_url() + "/hang"))["value"];
    auto const reply = shell.page("main").invoke_later("plugin:http|fetch_send", {{"rid", hanging}});
    ASSERT_TRUE(service.wait_for_requests(2));
    EXPECT_EQ(shell.invoke("main", "plugin:http|fetch_cancel", {{"rid", hanging}}), ok(nullptr));
    for (int attempt = 0; attempt < 500 && !shell.page("main").answer(reply); ++attempt)
        shell.host().wait_and_run(std::chrono::milliseconds(10));
    EXPECT_EQ(shell.page("main").answer(reply), rejected("Request cancelled"));
}

TEST(Notifications, ShownByTheDesktopOrTheReasonWhyNot)
{
    ShellFixture shell;
    auto const notify = [&](Json options) {
        return shell.invoke("main", "plugin:notification|notify", {{"options", std::move(options)}});
    };
    EXPECT_EQ(notify({{"title", "Tovi"}, {"body", "Ready"}}), ok(nullptr));
    EXPECT_EQ(shell.invoke("toast", "plugin:notification|is_permission_granted"), ok(true));
    EXPECT_EQ(shell.desktop.shell().notifications(), (std::vector<sim::Shell::Notification>{{"Tovi", "Ready"}}));

    shell.desktop.shell().fail_next(Error("No notification service is running: no session bus"));
    EXPECT_EQ(notify({{"title", "Tovi"}}), rejected("No notification service is running: no session bus"));
    EXPECT_EQ(notify({{"body", "no title"}}),
              rejected("invalid args `options` for command `notify`: missing required key title"));
}

TEST(OsInfo, AnswersTheSystemItRunsOnButNotItsNameUnlessGranted)
{
    ShellFixture shell;
    struct Case {
        std::string command;
        OrderedJson expected;
    };
#ifdef _WIN32
    std::string const system = "windows", family = "windows", exe_extension = "exe";
#else
    std::string const system = "linux", family = "unix", exe_extension;
#endif
    Case const cases[] = {
        {"platform", ok(system)},
        {"os_type", ok(system)},
        {"family", ok(family)},
        {"exe_extension", ok(exe_extension)},
        {"version", ok("10.0.22631")},
        {"locale", ok(shell.desktop.interface_language().language_tag())},
        {"hostname", rejected("plugin:os|hostname is not allowed in window \"main\"")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(shell.invoke("main", "plugin:os|" + c.command), c.expected);
    }
    EXPECT_EQ(shell.invoke("main", "plugin:os|arch").value("ok", false), true);
}

}  // namespace
}  // namespace tovi
