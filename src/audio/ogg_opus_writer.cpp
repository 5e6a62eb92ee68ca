#include "audio/ogg_opus_writer.h"

#include <ogg/ogg.h>

#include <climits>
#include <string_view>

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

void packet_in(ogg_stream_state& stream, Bytes const& bytes, std::int64_t granule, std::int64_t number,
               bool first, bool last)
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
    head.push_back(1);             // version
    head.push_back(1);             // one channel
    put_le(head, 0, 2);            // pre-skip: no samples are marked for skipping
    put_le(head, opus_rate, 4);    // whatever the capture rate was
    put_le(head, 0, 2);            // output gain
    head.push_back(0);             // mapping family 0
    return head;
}

Bytes opus_tags_packet()
{
    Bytes tags{'O', 'p', 'u', 's', 'T', 'a', 'g', 's'};
    put_le(tags, vendor.size(), 4);
    tags.insert(tags.end(), vendor.begin(), vendor.end());
    put_le(tags, 0, 4);   // no user comments
    return tags;
}

Bytes write_ogg_opus(std::vector<Bytes> const& packets, std::uint32_t serial)
{
    Bytes out;
    out.reserve(ogg_initial_capacity);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));
    ogg_page page;

    packet_in(stream, opus_head_packet(), 0, 0, true, false);
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page(out, page);
    packet_in(stream, opus_tags_packet(), 0, 1, false, false);
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page(out, page);

    for (std::size_t i = 0; i < packets.size(); ++i) {
        bool const last = i + 1 == packets.size();
        auto const granule = static_cast<std::int64_t>((i + 1) * opus_frame_samples);
        packet_in(stream, packets[i], granule, static_cast<std::int64_t>(i + 2), false, last);
        // A fill limit beyond any page's size leaves only libogg's 255-lacing-value rule to close
        // pages; its default of 4 KiB would close one every second.
        while (ogg_stream_pageout_fill(&stream, &page, INT_MAX / 2) != 0)
            append_page(out, page);
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page(out, page);
    ogg_stream_clear(&stream);
    return out;
}

}  // namespace tovi::audio
