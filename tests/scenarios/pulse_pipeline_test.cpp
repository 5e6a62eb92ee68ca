// One whole dictation with the real recorder on a PulseAudio daemon (scripts/test-services.sh
// start_pulseaudio), the real pipeline and the fake service: the virtual microphone speaks while
// the trigger is held on the simulated desktop, the answer lands in the editor, and the service
// received the recording as one well-formed Ogg Opus stream of the recording's length.

#include "api/asr_request.h"
#include "api/testing/fake_service.h"
#include "dictation/dictation.h"
#include "lib/settings_commands.h"
#include "lib/testing/pulse_dictation.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <optional>
#include <string>
#include <vector>

namespace tovi::test {
namespace {

using api::test::FakeService;
using api::test::Reply;

struct OggPage {
    std::uint8_t flags;  // 0x02 first page of the stream, 0x04 last
    std::int64_t granule;
    long serial, sequence;
    std::string body;
};

// The stream's pages as libogg's parser reads them (it checks every page's checksum); nothing when
// any byte of the stream is not part of a valid page.
std::optional<std::vector<OggPage>> ogg_pages(std::string const& stream)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    auto* buffer = ogg_sync_buffer(&sync, static_cast<long>(stream.size()));
    std::copy(stream.begin(), stream.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(stream.size()));
    std::vector<OggPage> pages;
    std::size_t parsed = 0;
    ogg_page page;
    int status = 0;
    while ((status = ogg_sync_pageout(&sync, &page)) == 1) {
        pages.push_back(
            {page.header[5], ogg_page_granulepos(&page), ogg_page_serialno(&page), ogg_page_pageno(&page),
             std::string(reinterpret_cast<char const*>(page.body), static_cast<std::size_t>(page.body_len))});
        parsed += static_cast<std::size_t>(page.header_len + page.body_len);
    }
    ogg_sync_clear(&sync);
    if (status < 0 || parsed != stream.size())
        return std::nullopt;
    return pages;
}

std::uint32_t little_endian(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

constexpr auto answer = R"({"errCode":0,"errMsg":"ok","data":{"originalText":"hello world","normalizedText":)"
                        R"("hello world","language":"en","shouldPopup":false,"shouldReplace":false,"isSearch":false,)"
                        R"("costTime":12}})";

TEST(PulsePipeline, SpokenDictationIsUploadedAsOggOpusAndPasted)
{
    if (!PulseDictation::available())
        GTEST_SKIP() << "PULSE_SERVER is not set: run through scripts/test.sh";
    FakeService service;
    service.script(std::string(api::asr_path), {Reply::json(200, answer)});
    PulseDictation f("Tovi pipeline tests");
    ASSERT_TRUE(f.clip_made());
    auto& shell = f.shell;
    ASSERT_TRUE(set_api_base_url(shell.state(), service.base_url()));
    **shell.state().sid.lock() = "session";
    auto& editor = f.desk.launch_focused(sim::edit_box());
    ASSERT_TRUE(f.start());

    ASSERT_TRUE(f.speak_while_held());
    ASSERT_TRUE(f.wait([&] { return editor.text() == "hello world" && !shell.state().is_processing; }))
        << "editor holds '" << editor.text() << "'";

    auto const requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto const* upload = requests[0].part("file");
    ASSERT_NE(upload, nullptr);
    auto const recording = **shell.state().last_recording.lock();
    ASSERT_TRUE(recording && recording->channels > 0 && recording->sample_rate > 0);
    EXPECT_TRUE(upload->content == std::string(recording->ogg_data.begin(), recording->ogg_data.end()))
        << "the upload is the recording's Ogg stream, byte for byte";

    auto const pages = ogg_pages(upload->content);
    ASSERT_TRUE(pages) << "the upload is not a sequence of valid Ogg pages";
    ASSERT_GE(pages->size(), 3u) << "OpusHead, OpusTags and audio";
    auto const& head = pages->front().body;
    ASSERT_EQ(head.size(), 19u) << "OpusHead alone on the first page";
    EXPECT_EQ(head.substr(0, 8), "OpusHead");
    EXPECT_EQ(head[8], 1) << "version";
    EXPECT_EQ(head[9], 1) << "channels: the encoder mixes to mono";
    auto const pre_skip = little_endian(std::string_view(head).substr(10, 2));
    EXPECT_TRUE((*pages)[1].body.starts_with("OpusTags"));
    for (std::size_t i = 0; i < pages->size(); ++i) {
        auto const& page = (*pages)[i];
        EXPECT_EQ(page.serial, pages->front().serial);
        EXPECT_EQ(page.sequence, static_cast<long>(i));
        EXPECT_EQ(page.flags & 0x02, i == 0 ? 0x02 : 0) << "page " << i;
        EXPECT_EQ(page.flags & 0x04, i + 1 == pages->size() ? 0x04 : 0) << "page " << i;
    }

    // The final granule position counts 48 kHz samples including the pre-skip. The encoder
    // resamples the whole recording to 48 kHz and pads the last 20 ms frame with silence, so the
    // stream is at least the recording and less than one frame (960 samples) longer; a resampler at
    // work (device rate other than 48 kHz) may end a sample either side of the exact ratio.
    auto const frames = recording->samples.size() / recording->channels;
    auto const expected = static_cast<std::int64_t>(frames * 48000 / recording->sample_rate);
    auto const length = pages->back().granule - static_cast<std::int64_t>(pre_skip);
    EXPECT_GE(length, expected - 1);
    EXPECT_LT(length, expected + 960 + 1);
    // The speech is all there.
    EXPECT_GE(length, static_cast<std::int64_t>(f.clip_samples_at(48000)));
    EXPECT_TRUE(shell.log.never_logged("hello world"));
}

}  // namespace
}  // namespace tovi::test
