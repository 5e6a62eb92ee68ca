#include "audio/input_config.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tovi::audio {
namespace {

using os::SampleFormat;

TEST(InputConfigCandidates, PicksTheRateEachRangeOffers)
{
    std::vector<os::SupportedInputRange> const ranges{
        {44100, 96000, 2, SampleFormat::F32},
        {8000, 16000, 1, SampleFormat::I16},
        {44100, 44100, 1, SampleFormat::I16},
        {88200, 192000, 2, SampleFormat::I32},
        {88200, 192000, 2, SampleFormat::I32}};  // duplicates give duplicates
    std::vector<os::InputConfig> const expected{{48000, 2, SampleFormat::F32},
                                                {16000, 1, SampleFormat::I16},
                                                {44100, 1, SampleFormat::I16},
                                                {192000, 2, SampleFormat::I32},
                                                {192000, 2, SampleFormat::I32}};
    EXPECT_EQ(input_config_candidates(ranges), expected);
}

TEST(InputConfigScore, RanksRateThenFormatThenChannels)
{
    struct Case {
        os::InputConfig config;
        std::int64_t score;
    };
    Case const cases[] = {
        {{48000, 1, SampleFormat::F32}, 315}, {{48000, 2, SampleFormat::I16}, 311},
        {{44100, 2, SampleFormat::F32}, 214}, {{16000, 1, SampleFormat::I16}, 80},
        {{96000, 2, SampleFormat::F32}, 66},  {{192000, 8, SampleFormat::F32}, -36},
        {{48000, 1, SampleFormat::U8}, 310},  {{48000, 1, SampleFormat::F64}, 314},
    };
    for (auto const& c : cases)
        EXPECT_EQ(input_config_score(c.config), c.score)
            << c.config.sample_rate << " " << os::sample_format_name(c.config.format);
}

template <class T>
std::vector<float> convert(SampleFormat format, std::vector<T> const& values)
{
    return to_f32(os::InputBuffer{format, values.data(), values.size()});
}

TEST(ToF32, ConvertsEveryFormat)
{
    EXPECT_EQ(convert<std::int8_t>(SampleFormat::I8, {127, -127, -128, 0}),
              (std::vector<float>{1.0f, -1.0f, -128 / 127.0f, 0.0f}));
    EXPECT_EQ(convert<std::int16_t>(SampleFormat::I16, {32767, -32767, -32768}),
              (std::vector<float>{1.0f, -1.0f, -32768 / 32767.0f}));
    EXPECT_FLOAT_EQ(convert<std::int16_t>(SampleFormat::I16, {-32768})[0], -1.0000305f);
    EXPECT_EQ(convert<std::int32_t>(SampleFormat::I32, {INT32_MIN, 1 << 30}), (std::vector<float>{-1.0f, 0.5f}));
    EXPECT_EQ(convert<std::int64_t>(SampleFormat::I64, {INT64_MIN, std::int64_t{1} << 62}),
              (std::vector<float>{-1.0f, 0.5f}));
    EXPECT_EQ(convert<std::uint8_t>(SampleFormat::U8, {0, 255}), (std::vector<float>{-1.0f, 1.0f}));
    EXPECT_EQ(convert<std::uint16_t>(SampleFormat::U16, {0, 65535}), (std::vector<float>{-1.0f, 1.0f}));
    EXPECT_EQ(convert<std::uint32_t>(SampleFormat::U32, {0, 4294967295u}), (std::vector<float>{-1.0f, 1.0f}));
    EXPECT_EQ(convert<std::uint64_t>(SampleFormat::U64, {0, std::uint64_t{1} << 63}),
              (std::vector<float>{-1.0f, 0.0f}));
    EXPECT_EQ(convert<float>(SampleFormat::F32, {0.25f, -2.0f}), (std::vector<float>{0.25f, -2.0f}));
    EXPECT_EQ(convert<double>(SampleFormat::F64, {0.5, -1.0}), (std::vector<float>{0.5f, -1.0f}));
}

TEST(WithF32, PassesF32BuffersWithoutACopy)
{
    std::vector<float> const f32{0.5f};
    with_f32(os::InputBuffer{SampleFormat::F32, f32.data(), 1},
             [&](std::span<float const> samples, std::string_view label) {
                 EXPECT_EQ(samples.data(), f32.data());
                 EXPECT_EQ(label, "");
             });
    std::vector<std::int16_t> const i16{32767};
    with_f32(os::InputBuffer{SampleFormat::I16, i16.data(), 1},
             [](std::span<float const> samples, std::string_view label) {
                 EXPECT_EQ(samples[0], 1.0f);
                 EXPECT_EQ(label, " (i16)");
             });
}

TEST(FormatLabel, NamesEveryFormatButF32)
{
    EXPECT_EQ(format_label(SampleFormat::I16), " (i16)");
    EXPECT_EQ(format_label(SampleFormat::U64), " (u64)");
    EXPECT_EQ(format_label(SampleFormat::F64), " (f64)");
    EXPECT_EQ(format_label(SampleFormat::F32), "");
    EXPECT_STREQ(os::sample_format_name(SampleFormat::F32), "F32");
}

}  // namespace
}  // namespace tovi::audio
