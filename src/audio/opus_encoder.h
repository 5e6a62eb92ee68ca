#pragma once
// Encodes one recording to Opus while the user speaks: mixes to mono, resamples to 48 kHz, cuts
// 20 ms frames and keeps their packets; finalize() wraps them in an Ogg Opus stream. One encoder per
// recording. It has no lock of its own: the capture callback and the recorder thread use it only
// under the CaptureState mutex, one at a time.

#include "audio/ogg_opus_writer.h"
#include "base/clock.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct OpusEncoder;
struct soxr;

namespace tovi::audio {

// The mean of each group of `channels` samples; a short last group is averaged over what it has.
std::vector<float> downmix_to_mono(std::span<float const> samples, std::uint16_t channels);

// The low 32 bits of the nanoseconds since 1970; 0 before 1970.
std::uint32_t ogg_serial_for(Clock::WallTime now);

struct FinalizedOpus {
    Bytes ogg_data;
    std::uint64_t input_samples = 0;  // mono frames at the input rate
    std::size_t packet_count = 0;
    std::uint64_t pcm_duration_ms = 0;
    std::uint64_t ogg_duration_ms = 0;
};

class StreamingOpusEncoder {
public:
    static constexpr std::size_t resampler_chunk_frames = 1024;
    static constexpr std::size_t max_packet_bytes = 4000;

    static std::expected<StreamingOpusEncoder, std::string> create(std::uint32_t input_rate,
                                                                   std::uint16_t input_channels,
                                                                   std::uint32_t bitrate_bps,
                                                                   Clock::WallTime now = system_clock().wall_now());

    StreamingOpusEncoder(StreamingOpusEncoder&&) noexcept;
    StreamingOpusEncoder& operator=(StreamingOpusEncoder&&) noexcept;
    ~StreamingOpusEncoder();

    // Interleaved samples at the input rate and channel count, any length. Errors are logged and
    // the affected chunk or frame is skipped: a recording never stops because of them.
    void process(std::span<float const> samples);
    FinalizedOpus finalize() &&;

    std::size_t packet_count() const { return m_ogg ? m_ogg->packet_count() : 0; }
    std::size_t buffered_frame_samples() const { return m_frame_buffer.size(); }
    std::uint32_t serial() const { return m_serial; }

private:
    struct OpusDeleter {
        void operator()(OpusEncoder*) const;
    };
    struct SoxrDeleter {
        void operator()(soxr*) const;
    };

    StreamingOpusEncoder() = default;
    void encode_frame(std::span<float const> frame);
    void encode_full_frames();
    void resample(std::span<float const> input, bool end_of_input);

    std::unique_ptr<OpusEncoder, OpusDeleter> m_opus;
    std::unique_ptr<soxr, SoxrDeleter> m_resampler;
    std::vector<float> m_frame_buffer;
    std::vector<float> m_resample_buffer;
    std::vector<float> m_resampled;
    std::unique_ptr<OggOpusWriter> m_ogg;  // the Ogg stream grows with every packet
    std::uint64_t m_input_samples = 0;
    std::uint32_t m_serial = 0;
    std::uint32_t m_input_rate = 0;
    std::uint16_t m_input_channels = 0;
};

}  // namespace tovi::audio
