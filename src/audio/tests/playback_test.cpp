#include "audio/playback.h"

#include "os/sim/audio_engine.h"

#include <gtest/gtest.h>

#include <thread>

namespace tovi::audio {
namespace {

using namespace std::chrono_literals;

RecordingResult mono_second()
{
    RecordingResult recording;
    recording.samples.assign(48000, 0.5f);
    recording.sample_rate = 48000;
    recording.channels = 1;
    return recording;
}

TEST(LastRecordingCommands, AnswerFromTheSlot)
{
    sim::AudioEngine engine;
    BackgroundThreads threads;
    LastRecording last;
    for (auto const& error : {get_last_recording_ogg(last).error(), get_last_recording_wav(last).error(),
                              play_last_recording(last, threads, engine).error()})
        EXPECT_EQ(error, "No recording available");

    auto recording = std::make_shared<RecordingResult>(mono_second());
    **last.lock() = recording;  // no Ogg data: still exports as WAV
    EXPECT_EQ(get_last_recording_ogg(last).error(), "No OGG data available");
    EXPECT_EQ(get_last_recording_wav(last)->size(), 96044u);
    recording->ogg_data = {1, 2, 3};
    EXPECT_EQ(*get_last_recording_ogg(last), (Bytes{1, 2, 3}));

    last.poison();
    EXPECT_EQ(get_last_recording_ogg(last).error(), "poisoned lock: another task failed inside");
    EXPECT_EQ(get_last_recording_wav(last).error(), "poisoned lock: another task failed inside");
    EXPECT_EQ(play_last_recording(last, threads, engine).error(), "poisoned lock: another task failed inside");
}

TEST(PlayRecording, PlaysTheWavOnTheDefaultOutput)
{
    sim::AudioEngine engine;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(play_recording(engine, mono_second()));
    auto const out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[Player] Playing audio: 1.00 seconds, 48000 Hz, 1 channels\n[Player] Playback complete!\n");
    auto const played = engine.played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].sample_rate, 48000u);
    EXPECT_EQ(played[0].samples, std::vector<std::int16_t>(48000, 16383));

    engine.fail_output(Error("no sink"));
    EXPECT_EQ(play_recording(engine, mono_second()).error().display(), "Failed to create output stream: no sink");
    auto empty = mono_second();
    empty.channels = 0;
    EXPECT_EQ(play_recording(engine, empty).error().kind(), PlayerError::Kind::WavConversion);
}

TEST(PlayLastRecording, ReturnsAtOnceAndPlaysACopy)
{
    sim::AudioEngine engine;
    BackgroundThreads threads;  // joins the playback before the engine goes
    LastRecording last;
    **last.lock() = std::make_shared<RecordingResult const>(mono_second());
    auto const before = engine.played().size();
    ASSERT_TRUE(play_last_recording(last, threads, engine));
    EXPECT_TRUE(**last.lock());  // the slot keeps its recording
    auto const watchdog = std::chrono::steady_clock::now() + 2s;
    while (engine.played().size() == before && std::chrono::steady_clock::now() < watchdog)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(engine.played().size(), before + 1);
}

}  // namespace
}  // namespace tovi::audio
