#include "audio/capture.h"

#include "log/testing/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace tovi::audio {
namespace {

using namespace std::chrono_literals;

struct CaptureFixture {
    ManualClock clock;
    std::shared_ptr<CaptureShared> shared =
        std::make_shared<CaptureShared>(std::make_shared<std::atomic<bool>>(false), clock);
    std::vector<float> levels;

    void record()
    {
        auto state = shared->state.lock();
        (*state)->app_handle = [this](std::string_view event, nlohmann::ordered_json payload) {
            EXPECT_EQ(event, "audio-level");
            levels.push_back(payload.get<float>());
        };
        (*state)->last_level_time = clock.steady_now();
        shared->is_recording->store(true);
    }
    void feed(std::vector<float> const& samples) { audio_callback(samples, "", *shared); }
};

TEST(InputLevel, IsFiveTimesTheRmsCappedAtOne)
{
    struct Case {
        std::vector<float> samples;
        float level;
    };
    Case const cases[] = {
        {std::vector<float>(480, 0.0f), 0.0f},
        {{1.0f, -1.0f, 1.0f, -1.0f}, 1.0f},
        {std::vector<float>(100, 0.1f), 0.5f},
        {{}, 0.0f},
    };
    for (auto const& c : cases)
        EXPECT_NEAR(input_level(c.samples), c.level, 1e-6);
}

TEST(JsonNumber, WritesTheShortestForm)
{
    EXPECT_EQ(json_number(0.3f).dump(), "0.3");
    EXPECT_EQ(json_number(0.5f).dump(), "0.5");
    EXPECT_EQ(json_number(std::nanf("")).dump(), "0");
}

TEST(AudioCallback, EmitsTheLevelAtMostEvery30Ms)
{
    CaptureFixture f;
    f.record();
    std::vector<float> const buffer(480, 0.1f);
    f.clock.advance(30ms);
    f.feed(buffer);  // t
    ASSERT_EQ(f.levels.size(), 1u);
    EXPECT_NEAR(f.levels[0], 0.5f, 1e-6);
    for (auto step : {10ms, 10ms}) {
        f.clock.advance(step);
        f.feed(buffer);
    }
    f.clock.advance(9900us);
    f.feed(buffer);  // t + 29.9 ms
    EXPECT_EQ(f.levels.size(), 1u);
    f.clock.advance(100us);
    f.feed(buffer);  // t + 30 ms
    EXPECT_EQ(f.levels.size(), 2u);
    auto state = f.shared->state.lock();
    EXPECT_EQ((*state)->samples.size(), 5 * 480u);
}

TEST(AudioCallback, RecordingFeedsTheEncoderAndLogsTheFirstBuffer)
{
    log::test::LogCapture capture;
    CaptureFixture f;
    {
        auto state = f.shared->state.lock();
        (*state)->encoder = std::move(*StreamingOpusEncoder::create(48000, 2, 32000));
    }
    f.record();
    std::vector<float> const stereo(960, 0.2f);
    audio_callback(stereo, " (i16)", *f.shared);
    audio_callback(stereo, " (i16)", *f.shared);
    EXPECT_EQ(capture.lines_containing("[AudioCallback] FIRST callback after start! 960 samples (i16)").size(), 1u);
    auto state = f.shared->state.lock();
    EXPECT_EQ((*state)->encoder->packet_count(), 1u);  // 960 stereo frames = one 20 ms frame
    EXPECT_EQ(f.shared->callback_count.load(), 2u);
}

TEST(AudioCallback, IdleKeepsTheNewest48000Samples)
{
    struct Case {
        std::size_t queued, buffer, after;
    };
    for (auto const& c : {Case{47000, 2000, 48000}, Case{10000, 2000, 12000}, Case{0, 60000, 48000}}) {
        CaptureFixture f;
        std::vector<float> old(c.queued);
        std::iota(old.begin(), old.end(), 0.0f);
        (*f.shared->ring_buffer.lock())->assign(old.begin(), old.end());
        std::vector<float> buffer(c.buffer, -1.0f);
        f.feed(buffer);
        auto ring = f.shared->ring_buffer.lock();
        ASSERT_EQ((*ring)->size(), c.after);
        EXPECT_EQ((*ring)->back(), -1.0f);
        if (c.queued + c.buffer > 48000 && c.queued > 0) {
            EXPECT_EQ((*ring)->front(), float(c.queued + c.buffer - 48000));
        }
        EXPECT_TRUE((*f.shared->state.lock())->samples.empty());
    }
}

TEST(AudioCallback, PoisonedLocksDropTheBuffer)
{
    CaptureFixture f;
    f.shared->ring_buffer.poison();
    f.feed({0.5f});
    f.record();
    f.shared->state.poison();
    f.feed({0.5f});
    f.shared->state.clear_poison();
    f.shared->ring_buffer.clear_poison();
    EXPECT_TRUE((*f.shared->state.lock())->samples.empty());
    EXPECT_TRUE((*f.shared->ring_buffer.lock())->empty());
    EXPECT_EQ(f.shared->callback_count.load(), 2u);
}

}  // namespace
}  // namespace tovi::audio
