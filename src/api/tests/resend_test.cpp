#include "api/resend.h"
#include "api/tests/asr_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tovi::api::test {
namespace {

struct Shown {
    std::string text;
    std::optional<std::string> original;
    std::string language;
    bool is_error;
};

// The re-send wired to a rig, recording what the result window is asked to show.
class ResendRig : public AsrRig {
public:
    std::expected<void, std::string> send(std::string api_url, std::string selected = "")
    {
        return send_to_asr_v2_command(resend, [] { return std::make_shared<AsrRecording const>(recording()); },
                                      {api_url, std::move(selected), AudioFormat::OggOpus});
    }
    std::vector<Shown> shown() const
    {
        std::lock_guard lock(m_shown_mutex);
        return m_shown;
    }
    // The task shows its failure after it emitted its event: wait for that too.
    bool wait_for_shown(std::size_t count) const
    {
        for (int i = 0; i < 5000; ++i) {
            if (shown().size() >= count)
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    ResendServices resend{
        services, executor,
        [this](std::string text, std::optional<std::string> original, std::string language, bool is_error) {
            std::lock_guard lock(m_shown_mutex);
            m_shown.push_back({std::move(text), std::move(original), std::move(language), is_error});
        }};

private:
    mutable std::mutex m_shown_mutex;
    std::vector<Shown> m_shown;
};

// The task's last step on a failure is its log line and the result window.
bool task_ended(log::test::LogCapture const& log)
{
    for (int i = 0; i < 5000; ++i) {
        if (log.logged("[send_to_asr_v2] Error: "))
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(SendToAsrV2, RefusedWithoutARecording)
{
    ResendRig rig;
    auto const answer =
        send_to_asr_v2_command(rig.resend,
                               [] {
                                   return std::expected<std::shared_ptr<AsrRecording const>, std::string>(
                                       std::unexpected("No recording available"));
                               },
                               {rig.service.base_url() + "/x", ""});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), no_recording_available);
    EXPECT_TRUE(rig.event_names().empty());
}

TEST(SendToAsrV2, ReportsTheResultThroughItsEvent)
{
    log::test::LogCapture log;
    ResendRig rig;
    rig.service.script("/custom", {Reply::json(200, recognised)});
    ASSERT_TRUE(rig.send(rig.service.base_url() + "/custom?ticketSecret=T-secret", "sel"));
    ASSERT_TRUE(rig.wait_for_events(1));
    auto const results = rig.events(asr_v2_result_event);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(dump_json(results[0].payload),
              fmt::format(R"({{"original_text":"hello wrld","normalized_text":"Hello world.","language":"en",)"
                          R"("should_popup":false,"should_replace":false,"cost_time":120,"total_time":null,)"
                          R"("client_time":0,"encode_time":0,"upload_time":0,"audio_duration":1000,"audio_size":14,)"
                          R"("original_size":192044,"compression_ratio":{}}})",
                          dump_json(json_f32(192044.0f / 14.0f))));
    auto const seen = rig.service.requests().at(0);
    EXPECT_EQ(seen.target, "/custom?ticketSecret=T-secret");  // posted exactly where it was told
    EXPECT_EQ(seen.header("Cookie"), "sid=S-secret-1;uid=U1;");
    EXPECT_TRUE(log.logged("[API] send_to_asr_v2: Starting, url=" + rig.service.base_url() +
                           "/custom?ticketSecret=***, selected_text_len=3, audio_duration=1000ms"));
    EXPECT_TRUE(log.logged("  Server: model=120ms, total=0ms"));
    EXPECT_TRUE(log.never_logged("T-secret"));
    EXPECT_TRUE(log.never_logged("Hello world"));
    EXPECT_TRUE(log.never_logged("S-secret-1"));
    EXPECT_TRUE(rig.shown().empty());
}

TEST(SendToAsrV2, EachFailureIsReportedOnceAndShownUnlessTheSessionExpired)
{
    struct Case {
        std::string_view name;
        std::vector<Reply> replies;
        std::string message;
        std::string err_code;  // as JSON
        std::string window;    // empty: none
        std::string session_after;
        std::size_t events = 1;
    };
    Case const cases[] = {
        {"errCode 401",
         {Reply::json(200, R"({"errCode":401,"errMsg":"expired"})")},
         "API error 401: expired",
         "401",
         "",
         "(none)",
         2},
        {"HTTP 401",
         {Reply::json(401, "denied")},
         "HTTP error 401 Unauthorized: denied",
         "null",
         std::string(generic_error_key),
         "S-secret-1"},
        {"404 at a URL without the path",
         {Reply::json(404, "missing")},
         "HTTP error 404 Not Found: missing",
         "null",
         std::string(generic_error_key),
         "S-secret-1"},
        {"other errCode",
         {Reply::json(200, R"({"errCode":9,"errMsg":"m"})")},
         "API error 9: m",
         "9",
         std::string(generic_error_key),
         "S-secret-1"},
        {"no data",
         {Reply::json(200, R"({"errCode":0,"errMsg":""})")},
         "API returned success but no data",
         "null",
         std::string(generic_error_key),
         "S-secret-1"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        log::test::LogCapture log;
        ResendRig rig;
        rig.service.script("/target", c.replies);
        ASSERT_TRUE(rig.send(rig.service.base_url() + "/target"));
        ASSERT_TRUE(rig.wait_for_events(c.events));
        ASSERT_TRUE(task_ended(log));
        auto const errors = rig.events(asr_v2_error_event);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(dump_json(errors[0].payload),
                  fmt::format(R"({{"message":{},"err_code":{}}})", nlohmann::json(c.message).dump(), c.err_code));
        if (c.window.empty()) {
            EXPECT_TRUE(rig.shown().empty());
        } else {
            ASSERT_TRUE(rig.wait_for_shown(1));
            ASSERT_EQ(rig.shown().size(), 1u);
            EXPECT_EQ(rig.shown()[0].text, c.window);
            EXPECT_EQ(rig.shown()[0].language, "error");
            EXPECT_TRUE(rig.shown()[0].is_error);
            EXPECT_FALSE(rig.shown()[0].original);
        }
        EXPECT_TRUE(log.logged("[API] send_to_asr_v2: " + c.message));
        EXPECT_TRUE(log.logged("[send_to_asr_v2] Error: " + c.message));
        EXPECT_EQ(rig.session_id(), c.session_after);
        rig.service.stop();
    }
}

TEST(SendToAsrV2, TimeOutsRetryThenShowTheNetworkError)
{
    ResendRig rig;
    rig.service.script("/slow", {Reply::hang()});
    ASSERT_TRUE(rig.send(rig.service.base_url() + "/slow"));
    rig.advance_after(1, 1, 30s);
    rig.advance_after(1, 2, 500ms);
    rig.advance_after(2, 1, 30s);
    ASSERT_TRUE(rig.wait_for_events(2));
    ASSERT_TRUE(rig.wait_for_shown(1));
    EXPECT_EQ(rig.event_names(), (std::vector<std::string>{"asr-retry", "asr-v2-error"}));
    auto const message = rig.events(asr_v2_error_event)[0].payload["message"].get<std::string>();
    EXPECT_TRUE(message.starts_with("HTTP request failed [attempt 2/2]: ")) << message;
    EXPECT_EQ(rig.shown()[0].text, network_error_key);
    rig.service.stop();
}

TEST(SendToAsrV2, SessionCookieOnlyForTheConfiguredServiceOverASafeTransport)
{
    ResendRig rig;
    FakeService elsewhere;
    elsewhere.script("/asr", {Reply::json(200, recognised)});
    ASSERT_TRUE(rig.send(elsewhere.base_url() + "/asr"));
    ASSERT_TRUE(rig.wait_for_events(1));
    EXPECT_FALSE(elsewhere.requests().at(0).header("Cookie"));

    ASSERT_TRUE(rig.send("http://service.example/api/voice/asr/v2"));
    ASSERT_TRUE(rig.wait_for_events(2));
    auto const errors = rig.events(asr_v2_error_event);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].payload["message"],
              "HTTP request failed [attempt 1/2]: builder error for url (http://service.example/api/voice/asr/v2): "
              "plain http is refused outside the loopback address");
    ASSERT_TRUE(rig.wait_for_shown(1));
    EXPECT_EQ(rig.shown()[0].text, network_error_key);
    elsewhere.stop();
}

}  // namespace
}  // namespace tovi::api::test
