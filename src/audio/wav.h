#pragma once
// 16-bit PCM WAV in memory: the upload format when the user picks WAV, the last recording's export,
// and what playback decodes. Any thread; no state.

#include "audio/ogg_opus_writer.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tovi::audio {

struct WavAudio {
    std::vector<std::int16_t> samples;  // interleaved
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
};

// Samples are clamped to [-1, 1], scaled by 32767 and truncated, so -32768 is never written. One or
// two channels get the 16-byte PCM "fmt " chunk (44-byte header); more get WAVE_FORMAT_EXTENSIBLE.
std::expected<Bytes, std::string> encode_wav(std::span<float const> samples, std::uint32_t sample_rate,
                                             std::uint16_t channels);

// Reads back what encode_wav writes (16-bit PCM, either "fmt " form).
std::expected<WavAudio, std::string> decode_wav(std::span<std::uint8_t const> bytes);

}  // namespace tovi::audio
