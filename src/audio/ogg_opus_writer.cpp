#include "audio/ogg_opus_writer.h"

#include <ogg/ogg.h>

#include <climits>
#include <string_view>
#include <utility>

namespace tovi::audio {
namespace {

constexpr std::string_view vendor = "tovi-client";
constexpr std::size_t ogg_initial_capacity = 65536;

void put_le(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void append_page(Bytes& out, ogg_page const& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void packet_in(ogg_stream_state& stream, Bytes const& bytes, std::int64_t granule, std::int64_t number, bool first,
               bool last)
{
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(bytes.data());
    packet.bytes = static_cast<long>(bytes.size());
    packet.b_o_s = first ? 1 : 0;
    packet.e_o_s = last ? 1 : 0;
    packet.granulepos = granule;
    packet.packetno = number;
    ogg_stream_packetin(&stream, &packet);
}

}  // namespace

Bytes opus_head_packet()
{
    Bytes head{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'};
    head.push_back(1);           // version
    head.push_back(1);           // one channel
    put_le(head, 0, 2);          // pre-skip: no samples are marked for skipping
    put_le(head, opus_rate, 4);  // whatever the capture rate was
    put_le(head, 0, 2);          // output gain
    head.push_back(0);           // mapping family 0
    return head;
}

Bytes opus_tags_packet()
{
    Bytes tags{'O', 'p', 'u', 's', 'T', 'a', 'g', 's'};
    put_le(tags, vendor.size(), 4);
    tags.insert(tags.end(), vendor.begin(), vendor.end());
    put_le(tags, 0, 4);  // no user comments
    return tags;
}

OggOpusWriter::OggOpusWriter(std::uint32_t serial) : m_stream{}
{
    m_out.reserve(ogg_initial_capacity);
    ogg_stream_init(&m_stream, static_cast<int>(serial));
    packet_in(m_stream, opus_head_packet(), 0, 0, true, false);
    take_pages(true);
    packet_in(m_stream, opus_tags_packet(), 0, 1, false, false);
    take_pages(true);
}

OggOpusWriter::~OggOpusWriter() { ogg_stream_clear(&m_stream); }

void OggOpusWriter::add(Bytes packet)
{
    ++m_packet_count;
    if (m_held)
        submit(*m_held, false);
    m_held = std::move(packet);
}

void OggOpusWriter::submit(Bytes const& packet, bool last)
{
    ++m_submitted;
    auto const granule = static_cast<std::int64_t>(m_submitted * opus_frame_samples);
    packet_in(m_stream, packet, granule, static_cast<std::int64_t>(m_submitted + 1), false, last);
    // Asking only once a page's worth of lacing values is queued keeps libogg from rescanning the
    // queue after every packet.
    if (m_stream.lacing_fill >= 255)
        take_pages(false);
}

// A fill limit beyond any page's size leaves only libogg's 255-lacing-value rule (and the end of
// the stream) to close audio pages; its default of 4 KiB would close one every second.
void OggOpusWriter::take_pages(bool flush)
{
    ogg_page page;
    while ((flush ? ogg_stream_flush_fill(&m_stream, &page, INT_MAX / 2)
                  : ogg_stream_pageout_fill(&m_stream, &page, INT_MAX / 2)) != 0)
        append_page(m_out, page);
}

Bytes OggOpusWriter::finish() &&
{
    if (m_held)
        submit(*std::exchange(m_held, std::nullopt), true);
    take_pages(true);
    return std::move(m_out);
}

Bytes write_ogg_opus(std::vector<Bytes> const& packets, std::uint32_t serial)
{
    OggOpusWriter writer(serial);
    for (auto const& packet : packets)
        writer.add(packet);
    return std::move(writer).finish();
}

}  // namespace tovi::audio
