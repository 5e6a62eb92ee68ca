#include "audio/opus_encoder.h"

#include "log/testing/log_capture.h"

#include <gtest/gtest.h>
#include <opusfile.h>

#include <cmath>
#include <numbers>

namespace tovi::audio {
namespace {

std::vector<float> sine(std::uint32_t rate, std::uint16_t channels, double seconds, float amplitude = 0.5f)
{
    auto const frames = static_cast<std::size_t>(rate * seconds);
    std::vector<float> samples;
    samples.reserve(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::uint16_t c = 0; c < channels; ++c)
            samples.push_back(amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / rate)));
    return samples;
}

struct Decoded {
    std::int64_t total_samples = -1;  // at 48 kHz, from the stream's granule positions
    std::vector<float> pcm;
    int channels = 0;
};

Decoded decode(Bytes const& ogg)
{
    int error = 0;
    auto* file = op_open_memory(ogg.data(), ogg.size(), &error);
    if (!file)
        return {};
    Decoded decoded;
    decoded.total_samples = op_pcm_total(file, -1);
    decoded.channels = op_channel_count(file, -1);
    float buffer[5760];
    for (int n; (n = op_read_float(file, buffer, 5760, nullptr)) > 0;)
        decoded.pcm.insert(decoded.pcm.end(), buffer, buffer + n);
    op_free(file);
    return decoded;
}

float rms(std::span<float const> samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples.size()));
}

StreamingOpusEncoder make(std::uint32_t rate, std::uint16_t channels)
{
    auto encoder = StreamingOpusEncoder::create(rate, channels, 32000);
    EXPECT_TRUE(encoder.has_value());
    return std::move(*encoder);
}

TEST(DownmixToMono, AveragesEachGroup)
{
    struct Case {
        std::vector<float> in;
        std::uint16_t channels;
        std::vector<float> out;
    };
    Case const cases[] = {
        {{0.2f, 0.4f, 1.0f}, 2, {0.3f, 1.0f}},  // a short last group is averaged over what it has
        {{1.0f, 0.0f, -1.0f, 0.5f, 0.5f, 0.5f}, 3, {0.0f, 0.5f}},
        {{0.7f, 0.1f}, 1, {0.7f, 0.1f}},
        {{}, 2, {}},
    };
    for (auto const& c : cases) {
        auto const mono = downmix_to_mono(c.in, c.channels);
        ASSERT_EQ(mono.size(), c.out.size());
        for (std::size_t i = 0; i < mono.size(); ++i)
            EXPECT_FLOAT_EQ(mono[i], c.out[i]);
    }
}

TEST(StreamingOpusEncoder, SerialIsTheLowBitsOfTheWallClock)
{
    using namespace std::chrono;
    auto const at =
        system_clock::time_point(duration_cast<system_clock::duration>(nanoseconds(1'700'000'000'500'000'000)));
    EXPECT_EQ(ogg_serial_for(at), 1'408'722'176u);
    EXPECT_EQ(ogg_serial_for(system_clock::time_point(-seconds(1))), 0u);
    EXPECT_EQ(StreamingOpusEncoder::create(48000, 1, 32000, at)->serial(), 1'408'722'176u);
}

TEST(StreamingOpusEncoder, PadsTheLastFrame)
{
    log::test::LogCapture capture;
    auto encoder = make(48000, 1);
    std::vector<float> const thousand(1000, 0.1f);
    encoder.process(thousand);
    EXPECT_EQ(encoder.packet_count(), 1u);
    EXPECT_EQ(encoder.buffered_frame_samples(), 40u);
    auto const result = std::move(encoder).finalize();
    EXPECT_EQ(result.packet_count, 2u);
    EXPECT_EQ(result.ogg_duration_ms, 40u);
    EXPECT_EQ(result.pcm_duration_ms, 20u);
    EXPECT_EQ(result.input_samples, 1000u);
    EXPECT_TRUE(capture.logged("[StreamingOpusEncoder] No resampling needed, input is already 48000Hz"));
    EXPECT_TRUE(capture.logged("[StreamingOpusEncoder] Finalized: 1000 input samples, 2 opus packets, "));
}

TEST(StreamingOpusEncoder, EmptyRecordingIsTwoHeaderPages)
{
    auto const result = make(16000, 2).finalize();
    EXPECT_EQ(result.ogg_data.size(), 47u + 55u);
    EXPECT_EQ(result.ogg_duration_ms, 0u);
    EXPECT_EQ(result.packet_count, 0u);
}

TEST(StreamingOpusEncoder, RejectsAnImpossibleBitrate)
{
    auto const encoder = StreamingOpusEncoder::create(48000, 1, 0);
    ASSERT_FALSE(encoder.has_value());
    EXPECT_EQ(encoder.error(), "Failed to set Opus bitrate: invalid argument");
}

// Whatever the capture format, the stream decodes to mono 48 kHz audio as long as the input, and the
// end of the speech is still there.
TEST(StreamingOpusEncoder, DecodesBackWithTheRightDuration)
{
    struct Case {
        std::uint32_t rate;
        std::uint16_t channels;
        double seconds;
        std::size_t chunk;  // samples per process() call, like capture buffers
    };
    Case const cases[] = {
        {48000, 1, 2.0, 480}, {48000, 2, 1.5, 960}, {44100, 2, 2.0, 882}, {16000, 1, 3.0, 160}, {96000, 1, 1.0, 4096},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz x" << c.channels);
        auto encoder = make(c.rate, c.channels);
        auto const input = sine(c.rate, c.channels, c.seconds);
        for (std::size_t offset = 0; offset < input.size(); offset += c.chunk)
            encoder.process(std::span(input).subspan(offset, std::min(c.chunk, input.size() - offset)));
        auto const result = std::move(encoder).finalize();

        auto const expected_ms = static_cast<std::uint64_t>(c.seconds * 1000);
        EXPECT_EQ(result.pcm_duration_ms, expected_ms);
        EXPECT_GE(result.ogg_duration_ms, expected_ms);
        EXPECT_LE(result.ogg_duration_ms, expected_ms + 40);
        auto const decoded = decode(result.ogg_data);
        EXPECT_EQ(decoded.channels, 1);
        EXPECT_EQ(decoded.total_samples, static_cast<std::int64_t>(result.packet_count * 960));
        EXPECT_EQ(decoded.pcm.size(), result.packet_count * 960);
        // The final 100 ms of the input still carry the tone.
        auto const tail_start = static_cast<std::size_t>((c.seconds - 0.1) * 48000);
        EXPECT_GT(rms(std::span(decoded.pcm).subspan(tail_start, 4000)), 0.2f);
    }
}

}  // namespace
}  // namespace tovi::audio
