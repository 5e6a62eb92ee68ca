#include "audio/input_config.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tovi::audio {

using os::SampleFormat;

int format_score(SampleFormat format)
{
    constexpr int scores[] = {1, 3, 4, 4, 1, 2, 2, 2, 6, 5};
    return scores[static_cast<int>(format)];
}

std::vector<os::InputConfig> input_config_candidates(std::span<os::SupportedInputRange const> ranges)
{
    std::vector<os::InputConfig> candidates;
    for (auto const& range : ranges) {
        auto within = [&](std::uint32_t rate) {
            return range.min_sample_rate <= rate && rate <= range.max_sample_rate;
        };
        auto const rate = within(48000) ? 48000u : within(44100) ? 44100u : range.max_sample_rate;
        candidates.push_back({rate, range.channels, range.format});
    }
    return candidates;
}

std::int64_t input_config_score(os::InputConfig const& config)
{
    std::int64_t const rate = config.sample_rate;
    std::int64_t const rate_score = rate == 48000 ? 310 : rate == 44100 ? 210 : 110 - std::llabs(rate - 48000) / 1000;
    return rate_score + format_score(config.format) - config.channels;
}

std::string_view format_label(SampleFormat format)
{
    constexpr std::string_view labels[] = {" (i8)",  " (i16)", " (i32)", " (i64)", " (u8)",
                                           " (u16)", " (u32)", " (u64)", "",       " (f64)"};
    return labels[static_cast<int>(format)];
}

namespace {
template <class T, class Convert>
std::vector<float> convert(os::InputBuffer const& buffer, Convert const& to_float)
{
    std::vector<float> out(buffer.samples);
    auto const* bytes = static_cast<unsigned char const*>(buffer.data);
    for (std::size_t i = 0; i < buffer.samples; ++i) {
        T value;
        std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
        out[i] = to_float(value);
    }
    return out;
}
}  // namespace

std::vector<float> to_f32(os::InputBuffer const& buffer)
{
    switch (buffer.format) {
    case SampleFormat::I8: return convert<std::int8_t>(buffer, [](std::int8_t v) { return v / 127.0f; });
    case SampleFormat::I16: return convert<std::int16_t>(buffer, [](std::int16_t v) { return v / 32767.0f; });
    case SampleFormat::I32:
        return convert<std::int32_t>(buffer,
                                     [](std::int32_t v) { return static_cast<float>(v) * std::ldexp(1.0f, -31); });
    case SampleFormat::I64:
        return convert<std::int64_t>(
            buffer, [](std::int64_t v) { return static_cast<float>(static_cast<double>(v) * std::ldexp(1.0, -63)); });
    case SampleFormat::U8:
        return convert<std::uint8_t>(buffer, [](std::uint8_t v) { return v / 255.0f * 2.0f - 1.0f; });
    case SampleFormat::U16:
        return convert<std::uint16_t>(buffer, [](std::uint16_t v) { return v / 65535.0f * 2.0f - 1.0f; });
    case SampleFormat::U32:
        return convert<std::uint32_t>(buffer,
                                      [](std::uint32_t v) { return static_cast<float>(v / 4294967295.0 * 2.0 - 1.0); });
    case SampleFormat::U64:
        return convert<std::uint64_t>(buffer, [](std::uint64_t v) {
            return static_cast<float>(static_cast<double>(v) * std::ldexp(1.0, -64) * 2.0 - 1.0);
        });
    case SampleFormat::F32: return convert<float>(buffer, [](float v) { return v; });
    case SampleFormat::F64: return convert<double>(buffer, [](double v) { return static_cast<float>(v); });
    }
    return {};
}

}  // namespace tovi::audio
