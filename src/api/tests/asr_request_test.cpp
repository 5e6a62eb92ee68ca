#include "api/asr_request.h"
#include "api/tests/asr_fixture.h"
#include "api/tests/random_bytes.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace tovi::api::test {
namespace {

// Texts name the service's URL, whose port changes: "@" stands for it.
std::string fill_url(std::string text, std::string const& base_url)
{
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + base_url.size()))
        text.replace(at, 1, base_url);
    return text;
}

struct ClockStep {
    std::size_t requests;
    std::size_t waiters;
    Clock::Duration advance;
};

// Runs the request on its own thread while this one moves the clock through `steps`.
std::expected<AsrAnswer, PipelineFailure> recognise(AsrRig& rig, std::vector<ClockStep> const& steps = {},
                                                    AudioFormat format = AudioFormat::OggOpus,
                                                    std::string selected = "", CancelToken cancel = {})
{
    auto running = std::async(std::launch::async, [&] {
        auto const audio = build_asr_audio_part(format, recording());
        return request_recognition(rig.services, {.url = asr_url(rig.service.base_url())}, audio, selected, cancel);
    });
    for (auto const& step : steps)
        rig.advance_after(step.requests, step.waiters, step.advance);
    if (running.wait_for(5s) != std::future_status::ready) {
        ADD_FAILURE() << "the request did not end";
        rig.service.stop();
    }
    return running.get();
}

TEST(RecognitionRequest, RetriesOnlyWhatIsAllowedAndReportsEveryFailure)
{
    log::test::LogCapture log;
    auto const timed_out = [&](int attempt) {
        return fmt::format("HTTP request failed [attempt {}/2]: error sending request for url (@/api/voice/asr/v2): "
                           "operation timed out",
                           attempt);
    };
    auto const envelope = [](std::string data) { return R"({"errCode":0,"errMsg":"","data":)" + data + "}"; };
    std::string const pause_retry =
        R"({"success":true,"first_error":"HTTP server error 503 Service Unavailable","last_error":null,"attempts":2})";
    struct Case {
        std::string_view name;
        std::vector<Reply> replies;
        std::vector<ClockStep> steps;
        std::string failure;      // empty: recognised
        std::string retry_event;  // the "asr-retry" payload, empty when none
        std::size_t requests;
    };
    Case const cases[] = {
        {"success", {Reply::json(200, recognised)}, {}, "", "", 1},
        {"503 then 200", {Reply::json(503, "busy"), Reply::json(200, recognised)}, {{1, 2, 500ms}}, "", pause_retry, 2},
        {"503 twice",
         {Reply::json(503, "busy")},
         {{1, 2, 500ms}},
         "HTTP error 503 Service Unavailable: busy",
         R"({"success":false,"first_error":"HTTP server error 503 Service Unavailable","last_error":"HTTP 503 Service Unavailable","attempts":2})",
         2},
        {"599 twice",
         {Reply::json(599, "odd")},
         {{1, 2, 500ms}},
         "HTTP error 599 <unknown status code>: odd",
         R"({"success":false,"first_error":"HTTP server error 599 <unknown status code>","last_error":"HTTP 599 <unknown status code>","attempts":2})",
         2},
        {"time-out twice",
         {Reply::hang()},
         {{1, 1, 30s}, {1, 2, 500ms}, {2, 1, 30s}},
         timed_out(2),
         fmt::format(R"({{"success":false,"first_error":"{}","last_error":"{}","attempts":2}})", timed_out(1),
                     timed_out(2)),
         2},
        {"time-out then 200",
         {Reply::hang(), Reply::json(200, recognised)},
         {{1, 1, 30s}, {1, 2, 500ms}},
         "",
         fmt::format(R"({{"success":true,"first_error":"{}","last_error":null,"attempts":2}})", timed_out(1)),
         2},
        {"400 is not retried", {Reply::json(400, "bad")}, {}, "HTTP error 400 Bad Request: bad", "", 1},
        {"HTTP 401 is an ordinary failure", {Reply::json(401, "no")}, {}, "HTTP error 401 Unauthorized: no", "", 1},
        {"500 on the second attempt ends it",
         {Reply::hang(), Reply::json(500, "x")},
         {{1, 1, 30s}, {1, 2, 500ms}},
         "HTTP error 500 Internal Server Error: x",
         fmt::format(
             R"({{"success":false,"first_error":"{}","last_error":"HTTP 500 Internal Server Error","attempts":2}})",
             timed_out(1)),
         2},
        {"errCode 401 whose data does not fit",
         {Reply::json(200, R"({"errCode":401,"errMsg":"x","data":{}})")},
         {},
         "Failed to parse response: error decoding response body: missing field `originalText` at line 1 column 37",
         "",
         1},
        {"other errCode", {Reply::json(200, R"({"errCode":7,"errMsg":"nope"})")}, {}, "API error 7: nope", "", 1},
        {"data null",
         {Reply::json(200, R"({"errCode":0,"errMsg":"","data":null})")},
         {},
         "API returned success but no data",
         "",
         1},
        {"empty body",
         {Reply::json(200, "")},
         {},
         "Failed to parse response: error decoding response body: EOF while parsing a value at line 1 column 0",
         "",
         1},
        {"duplicate field",
         {Reply::json(200, R"({"errCode":0,"errMsg":"a","errMsg":"b"})")},
         {},
         "Failed to parse response: error decoding response body: duplicate field `errMsg` at line 1 column 34",
         "",
         1},
        {"missing field",
         {Reply::json(200, envelope(R"({"originalText":"a"})"))},
         {},
         "Failed to parse response: error decoding response body: missing field `normalizedText` at line 1 column 52",
         "",
         1},
        {"wrong type",
         {Reply::json(200, R"({"errCode":"0","errMsg":""})")},
         {},
         "Failed to parse response: error decoding response body: invalid type: string \"0\", expected i32 at line 1 "
         "column 14",
         "",
         1},
        {"trailing characters",
         {Reply::json(200, recognised + "x")},
         {},
         fmt::format("Failed to parse response: error decoding response body: trailing characters at line 1 column {}",
                     recognised.size() + 1),
         "",
         1},
        {"byte-order mark",
         {Reply::json(200, "\xEF\xBB\xBF" + recognised)},
         {},
         "Failed to parse response: error decoding response body: expected value at line 1 column 1",
         "",
         1},
        {"invalid UTF-8",
         {Reply::json(200, "{\"errCode\":0,\"errMsg\":\"\xC3\"}")},
         {},
         "Failed to parse response: error decoding response body: invalid unicode code point at line 1 column 25",
         "",
         1},
        {"negative costTime",
         {Reply::json(
             200,
             envelope(
                 R"({"originalText":"a","normalizedText":"b","language":"en","shouldPopup":true,"costTime":-1})"))},
         {},
         "Failed to parse response: error decoding response body: invalid value: integer `-1`, expected u64 at line 1 "
         "column 121",
         "",
         1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        AsrRig rig;
        rig.service.script(std::string(asr_path), c.replies);
        auto const expected_failure = fill_url(c.failure, rig.service.base_url());
        auto const result = recognise(rig, c.steps);
        if (c.failure.empty()) {
            ASSERT_TRUE(result) << result.error().text;
            EXPECT_EQ(result->data.normalized_text, "Hello world.");
            EXPECT_EQ(result->data.cost_time, 120u);
            EXPECT_FALSE(result->data.total_time);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().text, expected_failure);
            EXPECT_FALSE(result.error().session_expired);
        }
        auto const retries = rig.events(asr_retry_event);
        if (c.retry_event.empty()) {
            EXPECT_TRUE(retries.empty());
        } else {
            ASSERT_EQ(retries.size(), 1u);
            EXPECT_EQ(dump_json(retries[0].payload), fill_url(c.retry_event, rig.service.base_url()));
        }
        EXPECT_EQ(rig.service.requests().size(), c.requests);
        EXPECT_EQ(rig.session_id(), "S-secret-1");
        EXPECT_EQ(rig.login_prompts(), 0);
        rig.service.stop();
    }
    EXPECT_TRUE(log.logged("[Pipeline] Server error 503 Service Unavailable [attempt 1/2], retrying in 500ms..."));
    EXPECT_TRUE(log.logged("[Pipeline] Transient error (connect/timeout/request), retrying in 500ms..."));
    EXPECT_TRUE(log.logged("[Pipeline] HTTP request took 0ms, status=400 Bad Request (attempt 1/2)"));
    EXPECT_TRUE(log.never_logged("S-secret-1"));
    EXPECT_TRUE(log.never_logged("Hello world"));
}

TEST(RecognitionRequest, UploadsTheRecordingAsTheServiceReceivesIt)
{
    struct Case {
        std::string_view name;
        AudioFormat format;
        std::function<std::expected<SharedBytes, std::string>()> encode_wav;
        std::string file_name, content_type, bytes;
    };
    auto const failing_wav = [] { return std::expected<SharedBytes, std::string>(std::unexpected("no samples")); };
    Case const cases[] = {
        {"Ogg Opus", AudioFormat::OggOpus, {}, "recording.ogg", "audio/ogg", ogg_bytes},
        {"WAV", AudioFormat::Wav, {}, "recording.wav", "audio/wav", wav_bytes},
        {"WAV that cannot be encoded", AudioFormat::Wav, failing_wav, "recording.wav", "audio/wav", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        AsrRig rig;
        rig.service.script(std::string(asr_path), {Reply::json(200, recognised)});
        auto input = recording();
        if (c.encode_wav)
            input.encode_wav = c.encode_wav;
        auto const audio = build_asr_audio_part(c.format, input);
        auto const result = request_recognition(rig.services, {.url = asr_url(rig.service.base_url())}, audio,
                                                "selected \xE4\xB8\xAD", {});
        ASSERT_TRUE(result) << result.error().text;
        auto const seen = rig.service.requests().at(0);
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.path, asr_path);
        EXPECT_EQ(seen.header("Cookie"), "sid=S-secret-1;uid=U1;");
        auto const* file = seen.part("file");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->file_name, c.file_name);
        EXPECT_EQ(file->content_type, c.content_type);
        EXPECT_EQ(file->content, c.bytes);
        auto const* selected = seen.part("selectedText");
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->content, "selected \xE4\xB8\xAD");
        EXPECT_TRUE(selected->file_name.empty());
        rig.service.stop();
    }
}

// A long recording's upload: megabytes in either form, every byte where it was.
TEST(RecognitionRequest, LargeRecordingsArriveIntact)
{
    auto const ogg = random_bytes(1'500'000, 1);
    auto const wav = random_bytes(5'000'000, 2);
    for (auto const format : {AudioFormat::OggOpus, AudioFormat::Wav}) {
        auto const& expected = format == AudioFormat::Wav ? wav : ogg;
        SCOPED_TRACE(expected.size());
        AsrRig rig;
        rig.service.script(std::string(asr_path), {Reply::json(200, recognised)});
        auto input = recording();
        input.ogg_bytes = ogg;
        input.encode_wav = [&] { return std::expected<SharedBytes, std::string>(wav); };
        auto const audio = build_asr_audio_part(format, input);
        auto const result = request_recognition(rig.services, {.url = asr_url(rig.service.base_url())}, audio, "", {});
        ASSERT_TRUE(result) << result.error().text;
        auto const seen = rig.service.requests().at(0);
        auto const* file = seen.part("file");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->content.size(), expected.size());
        EXPECT_TRUE(file->content == expected) << "the recording arrived changed";
        rig.service.stop();
    }
}

TEST(RecognitionRequest, SendsNoCookieWithoutIdsAndAnEmptySelectionStill)
{
    AsrRig rig;
    rig.sid.lock().value()->reset();
    rig.uid.lock().value()->reset();
    rig.service.script(std::string(asr_path), {Reply::json(200, recognised)});
    ASSERT_TRUE(recognise(rig));
    auto const seen = rig.service.requests().at(0);
    EXPECT_FALSE(seen.header("Cookie"));
    ASSERT_TRUE(seen.part("selectedText"));
    EXPECT_EQ(seen.part("selectedText")->content, "");
}

TEST(RecognitionRequest, ExpiredSessionClearsTheSessionIdAndAsksToSignIn)
{
    AsrRig rig;
    rig.service.script(std::string(asr_path), {Reply::json(200, R"({"errCode":401,"errMsg":"expired"})")});
    auto const result = recognise(rig);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "API error 401: expired");
    EXPECT_TRUE(result.error().session_expired);
    EXPECT_EQ(rig.session_id(), "(none)");
    EXPECT_EQ(**rig.uid.lock().value(), "U1");
    ASSERT_EQ(rig.events(auth_expired_event).size(), 1u);
    EXPECT_TRUE(rig.events(auth_expired_event)[0].payload.is_null());
    EXPECT_EQ(rig.login_prompts(), 1);

    AsrRig poisoned;
    poisoned.sid.poison();
    poisoned.service.script(std::string(asr_path), {Reply::json(200, R"({"errCode":401,"errMsg":"expired"})")});
    auto const refused = recognise(poisoned);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "poisoned lock: another task failed inside");
    EXPECT_FALSE(refused.error().session_expired);
    EXPECT_TRUE(poisoned.event_names().empty());
    EXPECT_EQ(poisoned.login_prompts(), 0);
}

TEST(RecognitionRequest, ControlCharactersInTheCookieStopTheRequest)
{
    log::test::LogCapture log;
    AsrRig rig;
    **rig.sid.lock().value() = "S1\r\nX-Injected: yes";
    rig.service.script(std::string(asr_path), {Reply::json(200, recognised)});
    auto const result = recognise(rig);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "HTTP request failed [attempt 1/2]: builder error: failed to parse header value");
    EXPECT_TRUE(rig.service.requests().empty());
    EXPECT_TRUE(rig.event_names().empty());
    EXPECT_TRUE(log.never_logged("X-Injected"));
}

TEST(RecognitionRequest, ConnectionClosedWithoutAnswerIsRetried)
{
    AsrRig rig;
    rig.service.script(std::string(asr_path), {Reply::close(), Reply::json(200, recognised)});
    auto const result = recognise(rig, {{1, 2, 500ms}});
    ASSERT_TRUE(result) << result.error().text;
    ASSERT_EQ(rig.events(asr_retry_event).size(), 1u);
    auto const first_error = rig.events(asr_retry_event)[0].payload["first_error"].get<std::string>();
    EXPECT_TRUE(first_error.starts_with("HTTP request failed [attempt 1/2]: error sending request for url ("))
        << first_error;
}

TEST(RecognitionRequest, AfterCancellationNothingMoreHappens)
{
    struct Case {
        std::string_view name;
        std::vector<Reply> replies;
        std::size_t waiters;  // on the clock when the cancel comes
    };
    Case const cases[] = {
        {"during an attempt", {Reply::hang()}, 1},
        {"during the pause", {Reply::json(503, "busy"), Reply::json(200, R"({"errCode":401,"errMsg":"x"})")}, 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        AsrRig rig;
        rig.service.script(std::string(asr_path), c.replies);
        CancelSource cancel;
        auto running = std::async(std::launch::async,
                                  [&] { return recognise(rig, {}, AudioFormat::OggOpus, "", cancel.token()); });
        ASSERT_TRUE(rig.service.wait_for_requests(1));
        ASSERT_TRUE(rig.clock.await_waiters(c.waiters));
        cancel.cancel();
        rig.clock.advance(1s);
        ASSERT_EQ(running.wait_for(5s), std::future_status::ready);
        auto const result = running.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().cause, PipelineFailure::Cause::Abandoned);
        EXPECT_TRUE(rig.event_names().empty());
        EXPECT_EQ(rig.service.requests().size(), 1u);
        EXPECT_EQ(rig.session_id(), "S-secret-1");
        rig.service.stop();
    }
}

TEST(AsrAudioPart, SizesRatioAndDuration)
{
    log::test::LogCapture log;
    auto input = recording();
    auto const ogg = build_asr_audio_part(AudioFormat::OggOpus, input);
    EXPECT_EQ(ogg.original_size, 192044u);
    EXPECT_FLOAT_EQ(ogg.compression_ratio(), 192044.0f / 14.0f);
    EXPECT_TRUE(log.logged("[API] Using OGG/Opus format: 14 bytes (original WAV: 192044 bytes, 13717.4x compression)"));

    input.ogg_bytes = {};
    auto const empty = build_asr_audio_part(AudioFormat::OggOpus, input);
    EXPECT_EQ(empty.compression_ratio(), 1.0f);
    EXPECT_TRUE(log.logged("(original WAV: 192044 bytes, 192044.0x compression)"));

    auto const wav = build_asr_audio_part(AudioFormat::Wav, input);
    EXPECT_EQ(wav.original_size, wav_bytes.size());
    EXPECT_EQ(wav.compression_ratio(), 1.0f);
    EXPECT_TRUE(log.logged("[API] Using WAV format: 18 bytes (no compression)"));

    EXPECT_EQ(audio_duration_ms(input), 1000u);  // stereo, 96,000 samples at 48 kHz
    input.sample_rate = 0;
    EXPECT_EQ(audio_duration_ms(input), 0u);
}

}  // namespace
}  // namespace tovi::api::test
