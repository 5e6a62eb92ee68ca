#include "audio/ogg_opus_writer.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <vector>

namespace tovi::audio {
namespace {

struct Page {
    std::uint8_t flags;
    std::int64_t granule;
    std::vector<std::uint8_t> lacing;
    std::size_t size;
};

// Reads the stream back with libogg's own parser, which also checks every page's CRC.
std::vector<Page> pages_of(Bytes const& stream)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    auto* buffer = ogg_sync_buffer(&sync, static_cast<long>(stream.size()));
    std::copy(stream.begin(), stream.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(stream.size()));
    std::vector<Page> pages;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        auto const segments = page.header[26];
        pages.push_back({page.header[5],
                         ogg_page_granulepos(&page),
                         {page.header + 27, page.header + 27 + segments},
                         static_cast<std::size_t>(page.header_len + page.body_len)});
    }
    ogg_sync_clear(&sync);
    return pages;
}

TEST(OggOpusWriter, HeaderPagesHaveTheFixedLayout)
{
    auto const stream = write_ogg_opus({}, 0x12345678);
    Bytes const head{0x4F, 0x70, 0x75, 0x73, 0x48, 0x65, 0x61, 0x64, 0x01, 0x01,
                     0x00, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(opus_head_packet(), head);
    auto const tags = opus_tags_packet();
    ASSERT_EQ(tags.size(), 27u);
    EXPECT_EQ(std::string(tags.begin() + 12, tags.begin() + 23), "tovi-client");

    auto const pages = pages_of(stream);
    ASSERT_EQ(pages.size(), 2u);  // no audio: the two header pages and nothing marked end of stream
    EXPECT_EQ(pages[0].size, 47u);
    EXPECT_EQ(pages[1].size, 55u);
    EXPECT_EQ(stream.size(), 47u + 55u);
    EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "OggS");
    EXPECT_EQ(pages[0].flags, 0x02);
    EXPECT_EQ(pages[1].flags, 0x00);
    EXPECT_EQ(stream[14], 0x78);  // serial, little-endian
    EXPECT_EQ(Bytes(stream.begin() + 28, stream.begin() + 47), head);
}

TEST(OggOpusWriter, AudioPagesHold255LacingValues)
{
    struct Case {
        char const* name;
        std::vector<std::size_t> packet_sizes;
        std::vector<Page> audio_pages;  // size unchecked (0)
    };
    std::vector<std::size_t> many(600, 80);
    Case const cases[] = {
        {"one small packet", {80}, {{0x04, 960, {80}, 0}}},
        {"a 255-byte packet takes two lacing values", {255}, {{0x04, 960, {255, 0}, 0}}},
        {"600 packets fill two pages of 255 packets",
         many,
         {{0x00, 255 * 960, std::vector<std::uint8_t>(255, 80), 0},
          {0x00, 510 * 960, std::vector<std::uint8_t>(255, 80), 0},
          {0x04, 600 * 960, std::vector<std::uint8_t>(90, 80), 0}}},
        {"a packet continued on the next page",
         [] {
             std::vector<std::size_t> s(254, 10);
             s.push_back(600);
             return s;
         }(),
         {{0x00, 254 * 960,
           [] {
               std::vector<std::uint8_t> l(254, 10);
               l.push_back(255);
               return l;
           }(),
           0},
          {0x05, 255 * 960, {255, 90}, 0}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> packets;
        for (auto size : c.packet_sizes)
            packets.emplace_back(size, std::uint8_t{0x55});
        auto const pages = pages_of(write_ogg_opus(packets, 7));
        ASSERT_EQ(pages.size(), 2 + c.audio_pages.size());
        for (std::size_t i = 0; i < c.audio_pages.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pages[2 + i].flags, c.audio_pages[i].flags);
            EXPECT_EQ(pages[2 + i].granule, c.audio_pages[i].granule);
            EXPECT_EQ(pages[2 + i].lacing, c.audio_pages[i].lacing);
        }
    }
}

TEST(OggOpusWriter, PageWithoutAPacketEndCarriesGranuleMinusOne)
{
    std::vector<Bytes> packets{Bytes(255 * 256, 1), Bytes(10, 2)};  // 257 lacing values for the first
    auto const pages = pages_of(write_ogg_opus(packets, 1));
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[2].granule, -1);
    EXPECT_EQ(pages[3].flags, 0x05);
    EXPECT_EQ(pages[3].granule, 2 * 960);
}

}  // namespace
}  // namespace tovi::audio
