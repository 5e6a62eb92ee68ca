#include "audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tovi::audio {
namespace {

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_extensible = 0xFFFE;
constexpr std::uint16_t bits_per_sample = 16;
constexpr std::uint8_t pcm_subformat_guid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

void put(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void put(Bytes& out, char const (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

std::uint32_t get(std::span<std::uint8_t const> bytes, std::size_t offset, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return value;
}

std::int16_t to_pcm16(float sample)
{
    if (std::isnan(sample))
        return 0;
    return static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
}

}  // namespace

std::expected<Bytes, std::string> encode_wav(std::span<float const> samples, std::uint32_t sample_rate,
                                             std::uint16_t channels)
{
    if (channels == 0)
        return std::unexpected(std::string("WAV needs at least one channel"));
    std::uint64_t const data_size = 2 * static_cast<std::uint64_t>(samples.size());
    bool const extensible = channels > 2;
    std::uint32_t const fmt_size = extensible ? 40 : 16;
    std::uint64_t const riff_size = 4 + (8 + fmt_size) + (8 + data_size);
    if (riff_size > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(std::string("WAV data exceeds 4 GiB"));

    Bytes out;
    out.reserve(static_cast<std::size_t>(riff_size + 8));
    put(out, "RIFF");
    put(out, riff_size, 4);
    put(out, "WAVE");
    put(out, "fmt ");
    put(out, fmt_size, 4);
    put(out, extensible ? format_extensible : format_pcm, 2);
    put(out, channels, 2);
    put(out, sample_rate, 4);
    put(out, static_cast<std::uint64_t>(sample_rate) * channels * 2, 4);
    put(out, channels * 2u, 2);
    put(out, bits_per_sample, 2);
    if (extensible) {
        put(out, 22, 2);
        put(out, bits_per_sample, 2);  // valid bits
        put(out, (1u << std::min<unsigned>(channels, 18)) - 1, 4);
        out.insert(out.end(), std::begin(pcm_subformat_guid), std::end(pcm_subformat_guid));
    }
    put(out, "data");
    put(out, data_size, 4);
    for (float sample : samples)
        put(out, static_cast<std::uint16_t>(to_pcm16(sample)), 2);
    return out;
}

std::expected<WavAudio, std::string> decode_wav(std::span<std::uint8_t const> bytes)
{
    auto fail = [](char const* why) { return std::unexpected(std::string(why)); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    WavAudio audio;
    bool have_format = false;
    for (std::size_t offset = 12; offset + 8 <= bytes.size();) {
        std::uint32_t const size = get(bytes, offset + 4, 4);
        std::size_t const body = offset + 8;
        if (body + size > bytes.size())
            return fail("chunk runs past the end of the file");
        if (std::memcmp(bytes.data() + offset, "fmt ", 4) == 0) {
            if (size < 16)
                return fail("format chunk too short");
            auto const tag = get(bytes, body, 2);
            if ((tag != format_pcm && tag != format_extensible) || get(bytes, body + 14, 2) != bits_per_sample)
                return fail("only 16-bit PCM is supported");
            audio.channels = static_cast<std::uint16_t>(get(bytes, body + 2, 2));
            audio.sample_rate = get(bytes, body + 4, 4);
            have_format = audio.channels > 0;
        } else if (std::memcmp(bytes.data() + offset, "data", 4) == 0) {
            if (!have_format)
                return fail("data chunk before format chunk");
            audio.samples.resize(size / 2);
            for (std::size_t i = 0; i < audio.samples.size(); ++i)
                audio.samples[i] = static_cast<std::int16_t>(get(bytes, body + 2 * i, 2));
            return audio;
        }
        offset = body + size + (size & 1);
    }
    return fail("no data chunk");
}

}  // namespace tovi::audio
