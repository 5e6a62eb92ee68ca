#pragma once
// Choosing a capture configuration and turning any sample format into floats. Pure functions used
// by the stream set-up (recorder thread) and the data callbacks (capture thread).

#include "os/audio_engine.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tovi::audio {

int format_score(os::SampleFormat);
// One candidate per range, in the same order: 48000 Hz if the range has it, else 44100, else its top.
std::vector<os::InputConfig> input_config_candidates(std::span<os::SupportedInputRange const> ranges);
std::int64_t input_config_score(os::InputConfig const&);

// " (i16)" and the like; empty for F32.
std::string_view format_label(os::SampleFormat);

// Every sample as a float, interleaving kept; the signed divisors are 2^n - 1, so the most negative
// value lands slightly below -1.
std::vector<float> to_f32(os::InputBuffer const& buffer);

// Calls `consume` with the buffer as floats and the format's label; F32 is passed without a copy.
template <class Consume>
void with_f32(os::InputBuffer const& buffer, Consume&& consume)
{
    if (buffer.format == os::SampleFormat::F32) {
        consume(std::span(static_cast<float const*>(buffer.data), buffer.samples), format_label(buffer.format));
        return;
    }
    auto const converted = to_f32(buffer);
    consume(std::span<float const>(converted), format_label(buffer.format));
}

}  // namespace tovi::audio
