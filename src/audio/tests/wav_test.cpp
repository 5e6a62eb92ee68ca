#include "audio/wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tovi::audio {
namespace {

std::uint32_t u32_at(Bytes const& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

TEST(EncodeWav, MonoSecondIsA44ByteHeaderAndTheData)
{
    std::vector<float> const second(48000, 0.25f);
    auto const wav = encode_wav(second, 48000, 1);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->size(), 96044u);
    EXPECT_EQ(std::string(wav->begin(), wav->begin() + 4), "RIFF");
    EXPECT_EQ(u32_at(*wav, 4), 96036u);
    EXPECT_EQ(u32_at(*wav, 16), 16u);     // PCM "fmt " chunk
    EXPECT_EQ(u32_at(*wav, 28), 96000u);  // byte rate
    EXPECT_EQ(std::string(wav->begin() + 36, wav->begin() + 40), "data");
    EXPECT_EQ(u32_at(*wav, 40), 96000u);
}

TEST(EncodeWav, ClampsScalesAndTruncates)
{
    std::vector<float> const in{1.0f, -1.0f, 0.5f, -0.5f, 3.0f, -7.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    std::vector<std::int16_t> const out{32767, -32767, 16383, -16383, 32767, -32767, 0, 0};
    auto const decoded = decode_wav(*encode_wav(in, 16000, 2));
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->samples, out);
    EXPECT_EQ(decoded->sample_rate, 16000u);
    EXPECT_EQ(decoded->channels, 2);
}

TEST(EncodeWav, ThreeChannelsUseTheExtensibleForm)
{
    std::vector<float> const in(30, 0.1f);
    auto const wav = *encode_wav(in, 48000, 3);
    EXPECT_EQ(u32_at(wav, 16), 40u);
    EXPECT_EQ(wav[20] | wav[21] << 8, 0xFFFE);
    EXPECT_EQ(wav[36] | wav[37] << 8, 22);
    EXPECT_EQ(u32_at(wav, 40), 0b111u);  // channel mask
    EXPECT_EQ(wav.size(), 68u + 60u);
    auto const decoded = decode_wav(wav);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->channels, 3);
    EXPECT_EQ(decoded->samples.size(), 30u);
}

TEST(DecodeWav, RejectsWhatItCannotPlay)
{
    EXPECT_FALSE(decode_wav(Bytes{'R', 'I', 'F', 'F'}).has_value());
    auto truncated = *encode_wav(std::vector<float>(100, 0.0f), 8000, 1);
    truncated.resize(60);
    EXPECT_FALSE(decode_wav(truncated).has_value());
}

}  // namespace
}  // namespace tovi::audio
