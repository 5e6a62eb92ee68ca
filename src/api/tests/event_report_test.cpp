#include "api/event_report.h"
#include "api/tests/service_fixture.h"

#include <gtest/gtest.h>

namespace tovi::api::test {
namespace {

class EventReportTest : public ServiceTest {};

constexpr std::string_view event_report_path = "/admin/user/event_report";

UsageEvent event(std::optional<std::string> user_id, std::optional<std::string> sid)
{
    return {.event_name = "dictation",
            .text = R"({"a":1})",
            .project_name = "tovi",
            .user_id = std::move(user_id),
            .sid = std::move(sid),
            .tid = "T-1",
            .timestamp = 18446744073709551615ull,
            .value = 4294967295u,
            .extra = "x\"y"};
}

TEST_F(EventReportTest, CookieAndBodyFromTheArguments)
{
    struct Case {
        std::string_view name;
        UsageEvent event;
        std::string cookie;
        std::string sid_json, user_id_json;
    };
    Case const cases[] = {
        {"neither id", event({}, {}), "tid=T-1;", "null", "null"},
        {"sid only", event({}, "S-9"), "tid=T-1; sid=S-9;", R"("S-9")", "null"},
        {"both", event("U-9", "S-9"), "tid=T-1; uid=U-9; sid=S-9;", R"("S-9")", R"("U-9")"},
    };
    service.script(std::string(event_report_path), {Reply::json(204, "")});
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const before = service.requests().size();
        EXPECT_EQ(answered(report_event(client, service.base_url(), c.event)), "null");
        auto const request = service.requests().at(before);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Cookie"), c.cookie);
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.body, R"({"event_name":"dictation","extra":"x\"y","project_name":"tovi","sid":)" +
                                    c.sid_json + R"(,"text":"{\"a\":1}","timestamp":18446744073709551615,"user_id":)" +
                                    c.user_id_json + R"(,"value":4294967295})");
    }
    EXPECT_EQ(log.lines_containing("[API] report_event: ").size(), 6u);
    EXPECT_TRUE(log.logged("[API] report_event: Starting, event=dictation"));
    EXPECT_TRUE(log.logged("[API] report_event: Success!"));
    for (auto secret : {"U-9", "S-9", "T-1", "x\"y"})
        EXPECT_TRUE(log.never_logged(secret));
}

TEST_F(EventReportTest, FailuresAreLoggedAndAnswered)
{
    service.script(std::string(event_report_path), {Reply::json(500, "oops")});
    EXPECT_EQ(answered(report_event(client, service.base_url(), event({}, {}))),
              "error: HTTP error 500 Internal Server Error: oops");
    EXPECT_TRUE(log.logged("[API] report_event: HTTP error 500 Internal Server Error: oops"));

    auto const unsent = report_event(client, unreachable_url(), event({}, {}));
    ASSERT_FALSE(unsent);
    EXPECT_TRUE(unsent.error().starts_with("HTTP request failed: "));
    EXPECT_TRUE(log.logged("[API] report_event: HTTP request failed: "));
}

}  // namespace
}  // namespace tovi::api::test
