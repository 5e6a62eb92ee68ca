#pragma once
// Wraps a recording's Opus packets in one Ogg Opus stream in memory: the OpusHead page, the
// OpusTags page, then the audio pages. Called by the streaming encoder when it is finalised.

#include <cstdint>
#include <vector>

namespace tovi::audio {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t opus_rate = 48000;
inline constexpr std::size_t opus_frame_samples = 960;   // 20 ms at 48 kHz

// The 19-byte OpusHead and the 27-byte OpusTags packets this program writes.
Bytes opus_head_packet();
Bytes opus_tags_packet();

// Every audio page is filled to 255 lacing values before it is closed: at 32 kbps a page then holds
// about five seconds of audio and the page headers cost about 1.5 % of the payload. Packet i ends at
// granule position (i + 1) * 960; the last packet ends the stream. Never fails: libogg only fails
// on allocation, which ends the process anyway.
Bytes write_ogg_opus(std::vector<Bytes> const& packets, std::uint32_t serial);

}  // namespace tovi::audio
