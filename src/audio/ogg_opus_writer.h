#pragma once
// Wraps a recording's Opus packets in one Ogg Opus stream in memory: the OpusHead page, the
// OpusTags page, then the audio pages. Called by the streaming encoder when it is finalised.

#include <ogg/ogg.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tovi::audio {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t opus_rate = 48000;
inline constexpr std::size_t opus_frame_samples = 960;  // 20 ms at 48 kHz

// The 19-byte OpusHead and the 27-byte OpusTags packets this program writes.
Bytes opus_head_packet();
Bytes opus_tags_packet();

// Builds the stream while packets arrive, so that finishing it costs only the last page. Every
// audio page is filled to 255 lacing values before it is closed: at 32 kbps a page then holds about
// five seconds of audio and the page headers cost about 1.5 % of the payload. Packet i ends at
// granule position (i + 1) * 960. Never fails: libogg only fails on allocation.
class OggOpusWriter {
public:
    explicit OggOpusWriter(std::uint32_t serial);
    ~OggOpusWriter();
    OggOpusWriter(OggOpusWriter const&) = delete;
    OggOpusWriter& operator=(OggOpusWriter const&) = delete;

    // The newest packet is held back until the next one arrives or finish() marks it the last.
    void add(Bytes packet);
    std::size_t packet_count() const { return m_packet_count; }
    Bytes finish() &&;

private:
    void submit(Bytes const& packet, bool last);
    void take_pages(bool flush);

    ogg_stream_state m_stream;
    Bytes m_out;
    std::optional<Bytes> m_held;
    std::size_t m_packet_count = 0;
    std::size_t m_submitted = 0;
};

Bytes write_ogg_opus(std::vector<Bytes> const& packets, std::uint32_t serial);

}  // namespace tovi::audio
