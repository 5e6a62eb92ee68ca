#include "audio/opus_encoder.h"

#include "log/debug_log.h"

#include <fmt/format.h>
#include <opus/opus.h>
#include <soxr.h>

#include <algorithm>
#include <array>

namespace tovi::audio {
namespace {
constexpr int complexity = 5;
}

void StreamingOpusEncoder::OpusDeleter::operator()(OpusEncoder* encoder) const { opus_encoder_destroy(encoder); }
void StreamingOpusEncoder::SoxrDeleter::operator()(soxr* resampler) const { soxr_delete(resampler); }

StreamingOpusEncoder::StreamingOpusEncoder(StreamingOpusEncoder&&) noexcept = default;
StreamingOpusEncoder& StreamingOpusEncoder::operator=(StreamingOpusEncoder&&) noexcept = default;
StreamingOpusEncoder::~StreamingOpusEncoder() = default;

std::vector<float> downmix_to_mono(std::span<float const> samples, std::uint16_t channels)
{
    if (channels <= 1)
        return {samples.begin(), samples.end()};
    std::vector<float> mono;
    mono.reserve((samples.size() + channels - 1) / channels);
    for (std::size_t start = 0; start < samples.size(); start += channels) {
        auto const group = samples.subspan(start, std::min<std::size_t>(channels, samples.size() - start));
        float sum = 0.0f;
        for (float sample : group)
            sum += sample;
        mono.push_back(sum / static_cast<float>(group.size()));
    }
    return mono;
}

std::uint32_t ogg_serial_for(Clock::WallTime now)
{
    auto const since_epoch = now.time_since_epoch();
    if (since_epoch.count() < 0)
        return 0;
    auto const nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(nanoseconds));
}

std::expected<StreamingOpusEncoder, std::string> StreamingOpusEncoder::create(std::uint32_t input_rate,
                                                                              std::uint16_t input_channels,
                                                                              std::uint32_t bitrate_bps,
                                                                              Clock::WallTime now)
{
    debug_log(fmt::format("[StreamingOpusEncoder] Creating encoder: input={}Hz {}ch, output={}Hz mono, bitrate={} bps",
                          input_rate, input_channels, opus_rate, bitrate_bps));
    StreamingOpusEncoder encoder;
    int error = OPUS_OK;
    encoder.m_opus.reset(opus_encoder_create(opus_rate, 1, OPUS_APPLICATION_VOIP, &error));
    if (error != OPUS_OK || !encoder.m_opus)
        return std::unexpected(fmt::format("Failed to create Opus encoder: {}", opus_strerror(error)));
    auto* opus = encoder.m_opus.get();
    if (int e = opus_encoder_ctl(opus, OPUS_SET_BITRATE(static_cast<opus_int32>(bitrate_bps))); e != OPUS_OK)
        return std::unexpected(fmt::format("Failed to set Opus bitrate: {}", opus_strerror(e)));
    if (int e = opus_encoder_ctl(opus, OPUS_SET_VBR(1)); e != OPUS_OK)
        return std::unexpected(fmt::format("Failed to enable VBR: {}", opus_strerror(e)));
    if (int e = opus_encoder_ctl(opus, OPUS_SET_COMPLEXITY(complexity)); e != OPUS_OK)
        return std::unexpected(fmt::format("Failed to set complexity: {}", opus_strerror(e)));

    encoder.m_serial = ogg_serial_for(now);
    encoder.m_ogg = std::make_unique<OggOpusWriter>(encoder.m_serial);
    encoder.m_input_rate = input_rate;
    encoder.m_input_channels = input_channels;
    encoder.m_frame_buffer.reserve(2 * opus_frame_samples);
    if (input_rate == opus_rate) {
        debug_log(fmt::format("[StreamingOpusEncoder] No resampling needed, input is already {}Hz", opus_rate));
        return encoder;
    }
    debug_log(fmt::format("[StreamingOpusEncoder] Creating resampler: {}Hz -> {}Hz", input_rate, opus_rate));
    soxr_error_t soxr_error = nullptr;
    auto const quality = soxr_quality_spec(SOXR_HQ, 0);
    encoder.m_resampler.reset(soxr_create(input_rate, opus_rate, 1, &soxr_error, nullptr, &quality, nullptr));
    if (soxr_error || !encoder.m_resampler)
        return std::unexpected(fmt::format("Failed to create resampler: {}", soxr_error ? soxr_error : "unknown"));
    return encoder;
}

void StreamingOpusEncoder::process(std::span<float const> samples)
{
    auto mono = m_input_channels <= 1 ? std::vector<float>(samples.begin(), samples.end())
                                      : downmix_to_mono(samples, m_input_channels);
    m_input_samples += mono.size();
    if (!m_resampler) {
        m_frame_buffer.insert(m_frame_buffer.end(), mono.begin(), mono.end());
        encode_full_frames();
        return;
    }
    m_resample_buffer.insert(m_resample_buffer.end(), mono.begin(), mono.end());
    std::size_t consumed = 0;
    while (m_resample_buffer.size() - consumed >= resampler_chunk_frames) {
        resample(std::span(m_resample_buffer).subspan(consumed, resampler_chunk_frames), false);
        consumed += resampler_chunk_frames;
    }
    m_resample_buffer.erase(m_resample_buffer.begin(), m_resample_buffer.begin() + static_cast<long>(consumed));
    encode_full_frames();
}

// Appends the resampler's output for `input` to the frame buffer. The resampler may take less
// input than it is offered in one call; the rest is offered again until all of it is taken. At the
// end of input it also gives back what its filter still holds, so no trailing audio stays inside it.
void StreamingOpusEncoder::resample(std::span<float const> input, bool end_of_input)
{
    auto* resampler = m_resampler.get();
    std::size_t const room = (input.size() + 64) * opus_rate / m_input_rate + 1024;
    m_resampled.resize(room);
    std::size_t produced = 0;
    while (!input.empty()) {
        std::size_t used = 0;
        produced = 0;
        if (auto e = soxr_process(resampler, input.data(), input.size(), &used, m_resampled.data(), room, &produced)) {
            debug_log(fmt::format("[StreamingOpusEncoder] Resample error: {}", e));
            return;
        }
        m_frame_buffer.insert(m_frame_buffer.end(), m_resampled.begin(),
                              m_resampled.begin() + static_cast<long>(produced));
        if (used == 0 && produced == 0) {
            debug_log(fmt::format("[StreamingOpusEncoder] Resampler took none of {} samples", input.size()));
            return;
        }
        input = input.subspan(used);
    }
    if (!end_of_input)
        return;
    for (;;) {
        produced = 0;
        if (auto e = soxr_process(resampler, nullptr, 0, nullptr, m_resampled.data(), room, &produced)) {
            debug_log(fmt::format("[StreamingOpusEncoder] Resample flush error: {}", e));
            return;
        }
        if (produced == 0)
            return;
        m_frame_buffer.insert(m_frame_buffer.end(), m_resampled.begin(),
                              m_resampled.begin() + static_cast<long>(produced));
    }
}

void StreamingOpusEncoder::encode_full_frames()
{
    std::size_t offset = 0;
    for (; m_frame_buffer.size() - offset >= opus_frame_samples; offset += opus_frame_samples)
        encode_frame(std::span(m_frame_buffer).subspan(offset, opus_frame_samples));
    m_frame_buffer.erase(m_frame_buffer.begin(), m_frame_buffer.begin() + static_cast<long>(offset));
}

void StreamingOpusEncoder::encode_frame(std::span<float const> frame)
{
    std::array<unsigned char, max_packet_bytes> packet{};
    auto const length = opus_encode_float(m_opus.get(), frame.data(), static_cast<int>(opus_frame_samples),
                                          packet.data(), static_cast<opus_int32>(packet.size()));
    if (length < 0) {
        debug_log(fmt::format("[StreamingOpusEncoder] Encode error: {}", opus_strerror(length)));
        return;
    }
    m_ogg->add(Bytes(packet.begin(), packet.begin() + length));
}

FinalizedOpus StreamingOpusEncoder::finalize() &&
{
    // NOTE: the Ogg pages are written as the packets arrive rather than all at the end, so that
    // stopping a long recording costs no more than a short one.
    // NOTE: the resampler is drained completely and every full frame it yields is encoded, then
    // the remainder is zero-padded to one frame; cutting the flush to a single frame would drop
    // the last words the user said.
    if (m_resampler)
        resample(m_resample_buffer, true);
    encode_full_frames();
    if (!m_frame_buffer.empty()) {
        m_frame_buffer.resize(opus_frame_samples, 0.0f);
        encode_frame(m_frame_buffer);
    }
    FinalizedOpus result;
    result.input_samples = m_input_samples;
    result.packet_count = m_ogg->packet_count();
    result.pcm_duration_ms = m_input_rate == 0 ? 0 : m_input_samples * 1000 / m_input_rate;
    result.ogg_duration_ms = result.packet_count * opus_frame_samples * 1000 / opus_rate;
    result.ogg_data = std::move(*m_ogg).finish();
    debug_log(fmt::format("[StreamingOpusEncoder] Finalized: {} input samples, {} opus packets, {} bytes OGG, "
                          "pcm_duration={}ms, ogg_duration={}ms, input_rate={}, has_resampler={}",
                          result.input_samples, result.packet_count, result.ogg_data.size(), result.pcm_duration_ms,
                          result.ogg_duration_ms, m_input_rate, m_resampler != nullptr));
    m_opus.reset();
    m_resampler.reset();
    m_ogg.reset();
    m_frame_buffer = {};
    return result;
}

}  // namespace tovi::audio
