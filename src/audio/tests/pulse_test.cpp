// Against a real PulseAudio daemon (scripts/test-services.sh start_pulseaudio): the virtual
// microphone "mic" hears whatever is played into the sink "voice"; "speakers" is the default output.

#include "audio/mic_test.h"
#include "audio/mute.h"
#include "audio/playback.h"
#include "audio/recorder.h"
#include "audio/stream_setup.h"
#include "audio/wav.h"
#include "os/linux/audio_engine.h"
#include "os/linux/audio_sessions.h"
#include "os/linux/testing/speaking_microphone.h"

#include <gtest/gtest.h>
#include <opusfile.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

namespace tovi::audio {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using os::lnx::testing::run;
using os::lnx::testing::spawn;
using os::lnx::testing::SpokenClip;

class PulseAudio : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("PULSE_SERVER"))
            GTEST_SKIP() << "PULSE_SERVER is not set: run through scripts/test.sh, or source scripts/test-services.sh "
                            "and call start_pulseaudio first";
        folder = fs::temp_directory_path() / ("tovi-pulse-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }
    SpokenClip speech()
    {
        SpokenClip clip(folder / "speech.wav");
        EXPECT_TRUE(clip.made());
        return clip;
    }

    fs::path folder;
    os::lnx::AudioEngine engine{"Tovi tests"};
    BackgroundThreads threads;  // playback and the microphone test, joined before the engine goes
};

float rms(std::span<float const> samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples.size()));
}

TEST_F(PulseAudio, ListsTheMicrophoneButNoMonitors)
{
    auto const devices = list_audio_input_devices(engine);
    ASSERT_TRUE(devices.has_value()) << devices.error();
    ASSERT_EQ(devices->size(), 1u);  // "mic"; the monitors of "speakers" and "voice" are left out
    EXPECT_TRUE(devices->front().is_default);
    auto device = engine.default_input_device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name().value_or(""), devices->front().name);
}

TEST_F(PulseAudio, RecordsTheSpeakingMicrophone)
{
    auto const clip = speech();
    Recorder recorder(engine);
    recorder.set_app_handle([](std::string_view, nlohmann::ordered_json) {});
    ASSERT_TRUE(recorder.init());
    auto const started_at = std::chrono::steady_clock::now();
    auto const started = recorder.start_with_bitrate(32000);
    ASSERT_TRUE(started.has_value()) << started.error().display();
    ASSERT_TRUE(clip.play());
    std::this_thread::sleep_for(200ms);
    auto const result = recorder.stop();
    auto const elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_at).count();
    ASSERT_TRUE(result.has_value()) << result.error().display();

    auto const clip_ms = static_cast<std::int64_t>(clip.length().count());
    EXPECT_GE(static_cast<std::int64_t>(result->pcm_duration_ms), clip_ms);
    EXPECT_LE(static_cast<std::int64_t>(result->pcm_duration_ms), elapsed_ms + 100);
    EXPECT_GE(result->ogg_duration_ms, result->pcm_duration_ms);
    EXPECT_LE(result->ogg_duration_ms, result->pcm_duration_ms + 60);

    int error = 0;
    auto* file = op_open_memory(result->ogg_data.data(), result->ogg_data.size(), &error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(op_pcm_total(file, -1), static_cast<ogg_int64_t>(result->ogg_duration_ms * 48));
    std::vector<float> decoded;
    float buffer[5760];
    for (int n; (n = op_read_float(file, buffer, 5760, nullptr)) > 0;)
        decoded.insert(decoded.end(), buffer, buffer + n);
    op_free(file);
    EXPECT_GT(rms(decoded), 0.01f) << "the recording is silent";
    EXPECT_GT(rms(result->samples), 0.01f);
}

// A rising sweep: every stretch of it is found at exactly one place, so a recording of it shows
// whether its first 100 ms are all there and in order.
std::vector<float> sweep(std::uint32_t rate, double seconds)
{
    constexpr double from_hz = 300, to_hz = 3000, pi = 3.14159265358979323846;
    std::vector<float> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double const t = double(i) / rate;
        samples[i] =
            static_cast<float>(0.5 * std::sin(2 * pi * (from_hz * t + (to_hz - from_hz) * t * t / (2 * seconds))));
    }
    return samples;
}

// Where in `reference` the stretch that `window` correlates with best begins.
std::size_t best_match(std::span<float const> window, std::span<float const> reference)
{
    double best = -1;
    std::size_t at = 0;
    for (std::size_t lag = 0; lag + window.size() <= reference.size(); ++lag) {
        auto const stretch = reference.subspan(lag, window.size());
        double const dot = std::inner_product(window.begin(), window.end(), stretch.begin(), 0.0);
        double const energy = std::inner_product(stretch.begin(), stretch.end(), stretch.begin(), 0.0);
        if (energy > 0 && dot / std::sqrt(energy) > best) {
            best = dot / std::sqrt(energy);
            at = lag;
        }
    }
    return at;
}

TEST_F(PulseAudio, KeepsTheFirstHundredMillisecondsOfAKnownSignalInOrder)
{
    constexpr double length_s = 3;
    auto const wav = encode_wav(sweep(48000, length_s), 48000, 1);
    ASSERT_TRUE(wav.has_value()) << wav.error();
    auto const clip = folder / "sweep.wav";
    {
        std::ofstream out(clip, std::ios::binary);
        out.write(reinterpret_cast<char const*>(wav->data()), static_cast<std::streamsize>(wav->size()));
    }
    Recorder recorder(engine);
    recorder.set_app_handle([](std::string_view, nlohmann::ordered_json) {});
    ASSERT_TRUE(recorder.init());
    // The signal is already sounding when the recording starts, as a voice is when the key goes down.
    auto const player = spawn({"paplay", "-d", "voice", "--latency-msec=10", clip.string()});
    ASSERT_GT(player, 0);
    // On a loaded machine the player can take longer than any fixed wait to start sounding (its
    // stream exists well before its first samples play); a recording that began before it would hold
    // silence, then the sweep's start. So wait until the microphone itself hears the sweep.
    auto const microphone_hears_it = [] {
        return run({"sh", "-c",
                    "parec -d mic --format=s16le --channels=1 --rate=16000 --latency-msec=10 2>/dev/null"
                    " | head -c 1600 | od -An -td2 -v | tr -s ' ' '\\n'"
                    " | awk '$1 > 4000 || $1 < -4000 { loud = 1 } END { exit !loud }'"}) == 0;
    };
    bool heard = false;
    for (int tries = 0; tries < 100 && !(heard = microphone_hears_it()); ++tries)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(heard) << "the microphone never heard the player";
    auto const started = recorder.start_with_bitrate(32000);
    ASSERT_TRUE(started.has_value()) << started.error().display();
    // NOTE: the virtual microphone delivers its first buffer a few hundred milliseconds after the
    // stream starts (measured here: 350-400 ms); the recording is long enough to hold 100 ms anyway.
    std::this_thread::sleep_for(900ms);
    auto const result = recorder.stop();
    ::kill(player, SIGTERM);
    int status = 0;
    waitpid(player, &status, 0);
    ASSERT_TRUE(result.has_value()) << result.error().display();

    std::size_t const frames = result->sample_rate / 10;
    ASSERT_GE(result->samples.size(), frames * result->channels);
    std::vector<float> first(frames);
    for (std::size_t i = 0; i < frames; ++i)
        first[i] = result->samples[i * result->channels];
    EXPECT_GT(rms(first), 0.05f) << "the first 100 ms are silent";
    // Four quarters of those 100 ms, each found in the signal: later quarters come from later in it.
    auto const reference = sweep(result->sample_rate, length_s);
    std::size_t const quarter = frames / 4;
    std::vector<std::size_t> found;
    for (std::size_t q = 0; q < 4; ++q)
        found.push_back(best_match(std::span(first).subspan(q * quarter, quarter), reference));
    EXPECT_TRUE(std::ranges::is_sorted(found) && found.front() != found.back())
        << "the first 100 ms are out of order: " << ::testing::PrintToString(found);
}

TEST_F(PulseAudio, MutesAndRestoresAnotherApplication)
{
    auto const tone = folder / "tone.wav";
    ASSERT_EQ(run({"sox", "-n", "-r", "48000", "-c", "1", tone.string(), "synth", "20", "sine", "440"}), 0);
    auto const player = spawn({"paplay", "-d", "speakers", tone.string()});
    ASSERT_GT(player, 0);
    os::lnx::AudioSessions sessions("Tovi tests");
    auto player_session = [&]() -> std::optional<bool> {
        auto list = sessions.default_render_sessions();
        if (!list)
            return std::nullopt;
        for (auto const& session : *list)
            if (session->process_id().value_or(0) == static_cast<std::uint32_t>(player))
                return session->is_muted().value_or(false);
        return std::nullopt;
    };
    for (auto until = std::chrono::steady_clock::now() + 5s;
         !player_session() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(player_session(), false) << "the player's stream did not appear";

    MutedSessions registry;
    auto const muted = mute_other_apps(sessions, registry);
    EXPECT_TRUE(muted.has_value()) << muted.error();
    EXPECT_EQ(player_session(), true);
    auto const restored = unmute_other_apps(sessions, registry);
    EXPECT_TRUE(restored.has_value()) << restored.error();
    EXPECT_EQ(player_session(), false);

    ::kill(player, SIGTERM);
    ::waitpid(player, nullptr, 0);
}

TEST_F(PulseAudio, PlaysTheLastRecordingOnTheDefaultOutput)
{
    RecordingResult recording;
    recording.sample_rate = 48000;
    recording.channels = 1;
    recording.samples.resize(48000);
    for (std::size_t i = 0; i < recording.samples.size(); ++i)
        recording.samples[i] = 0.3f * static_cast<float>(std::sin(i * 2 * M_PI * 440 / 48000));
    LastRecording last;
    **last.lock() = std::make_shared<RecordingResult const>(recording);

    // While it plays, this process has a playback stream on the default sink.
    os::lnx::AudioSessions sessions("Tovi tests");
    auto own_streams = [&] {
        std::size_t count = 0;
        if (auto list = sessions.default_render_sessions())
            for (auto const& session : *list)
                count += session->process_id().value_or(0) == static_cast<std::uint32_t>(::getpid());
        return count;
    };
    ASSERT_EQ(own_streams(), 0u);
    ASSERT_TRUE(play_last_recording(last, threads, engine));
    bool heard = false;
    for (auto until = std::chrono::steady_clock::now() + 5s; !heard && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(10ms))
        heard = own_streams() > 0;
    EXPECT_TRUE(heard) << "no playback stream appeared";
    for (auto until = std::chrono::steady_clock::now() + 10s;
         own_streams() > 0 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(own_streams(), 0u) << "the playback did not end";
}

TEST_F(PulseAudio, MicTestMetersTheSpeakingMicrophone)
{
    auto const clip = speech();
    // Shared with the test's capture stream, which closes on its own thread after the stop.
    struct Heard {
        std::mutex mutex;
        float loudest = 0;
        std::size_t events = 0;
    };
    auto heard = std::make_shared<Heard>();
    MicTestSlot slot;
    auto const started =
        start_mic_test(slot, threads, engine, [heard](std::string_view event, nlohmann::ordered_json level) {
            std::lock_guard lock(heard->mutex);
            if (event == "mic-level")
                heard->loudest = std::max(heard->loudest, level.get<float>());
            ++heard->events;
        });
    ASSERT_TRUE(started.has_value()) << started.error();
    ASSERT_TRUE(clip.play());
    ASSERT_TRUE(stop_mic_test(slot));
    std::lock_guard lock(heard->mutex);
    EXPECT_GT(heard->events, 20u);
    EXPECT_GT(heard->loudest, 0.1f);
}

}  // namespace
}  // namespace tovi::audio
