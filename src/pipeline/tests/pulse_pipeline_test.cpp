// One whole dictation with the real recorder on a PulseAudio daemon (scripts/test-services.sh
// start_pulseaudio), the real pipeline and the fake service: the virtual microphone speaks while
// the trigger is held on the simulated desktop, the answer lands in the editor, and the service
// received the recording as one well-formed Ogg Opus stream of the recording's length.

#include "api/asr_request.h"
#include "api/testing/fake_service.h"
#include "lib/session/seams.h"
#include "lib/settings_commands.h"
#include "lib/tests/shell_fixture.h"
#include "os/linux/audio_engine.h"
#include "os/linux/audio_sessions.h"
#include "pipeline/pipeline.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tovi::pipeline {
namespace {

namespace fs = std::filesystem;
using api::testing::FakeService;
using api::testing::Reply;

int run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The simulated desktop with PulseAudio's audio in place of the simulated devices.
class DesktopWithPulse final : public os::Services {
public:
    explicit DesktopWithPulse(sim::Desktop& desk) : m_desk(desk) {}
    os::KeyboardHook& keyboard_hook() override { return m_desk.keyboard_hook(); }
    os::Input& input() override { return m_desk.input(); }
    os::WindowSystem& windows() override { return m_desk.windows(); }
    os::Display& display() override { return m_desk.display(); }
    os::UiAutomation& ui_automation() override { return m_desk.ui_automation(); }
    os::Clipboard& clipboard() override { return m_desk.clipboard(); }
    os::KnownFolders& known_folders() override { return m_desk.known_folders(); }
    os::Shell& shell() override { return m_desk.shell(); }
    os::StartAtLogin& start_at_login() override { return m_desk.start_at_login(); }
    os::UrlSchemes& url_schemes() override { return m_desk.url_schemes(); }
    os::InterfaceLanguage& interface_language() override { return m_desk.interface_language(); }
    os::AudioEngine& audio_engine() override { return m_engine; }
    os::AudioSessions& audio_sessions() override { return m_sessions; }

private:
    sim::Desktop& m_desk;
    os::lnx::AudioEngine m_engine{"Tovi pipeline tests"};
    os::lnx::AudioSessions m_sessions{"Tovi pipeline tests"};
};

struct OggPage {
    std::uint8_t flags;   // 0x02 first page of the stream, 0x04 last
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
        pages.push_back({page.header[5], ogg_page_granulepos(&page), ogg_page_serialno(&page), ogg_page_pageno(&page),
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
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is not set: run through scripts/test.sh";
    auto const folder = fs::temp_directory_path() / ("tovi-pipeline-pulse-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto const clip = folder / "speech.wav";
    ASSERT_EQ(run({"espeak-ng", "-w", clip.string(), "Hello world, this is a dictation test."}), 0);

    FakeService service;
    service.script(std::string(api::asr_path), {Reply::json(200, answer)});
    sim::Desktop desk;
    DesktopWithPulse services(desk);
    testing::ShellFixture shell({.start = false, .services = &services});
    ASSERT_TRUE(set_api_base_url(shell.state(), service.base_url()));
    **shell.state().sid.lock() = "session";
    session::session_seams(shell.app()).start_pipeline = pipeline_task_starter();
    auto& editor = desk.launch_focused(sim::edit_box());
    shell.start();
    auto const wait = [&](std::function<bool()> const& done) {
        auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < limit)
            shell.host().wait_and_run(std::chrono::milliseconds(5));
        return done();
    };
    ASSERT_TRUE(wait([&] { return shell.log.logged("Audio pre-warm") && desk.keyboard_hook().installed(); }));

    desk.input().key_down(os::vk::right_menu);
    ASSERT_TRUE(wait([&] { return is_recorder_recording(shell.state()); }));
    ASSERT_EQ(run({"paplay", "-d", "voice", clip.string()}), 0);   // returns once the clip has been played
    desk.input().key_up(os::vk::right_menu);
    ASSERT_TRUE(wait([&] { return editor.text() == "hello world" && !shell.state().is_processing; }))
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
    // The speech is all there: at least the clip's length (16-bit mono at 22050 Hz after a 44-byte header).
    auto const clip_samples_48k = static_cast<std::int64_t>((fs::file_size(clip) - 44) / 2 * 48000 / 22050);
    EXPECT_GE(length, clip_samples_48k);
    EXPECT_TRUE(shell.log.never_logged("hello world"));
    shell.finish();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tovi::pipeline
