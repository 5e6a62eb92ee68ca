#include "os/sim/audio_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace tovi::sim {
namespace {

using namespace std::chrono_literals;

struct ReceivedAudio {
    std::mutex mutex;
    std::vector<std::int16_t> samples;
    std::vector<std::string> errors;

    InputDataCallback data()
    {
        return [this](InputBuffer const& buffer) {
            std::lock_guard lock(mutex);
            auto const* values = static_cast<std::int16_t const*>(buffer.data);
            samples.insert(samples.end(), values, values + buffer.samples);
        };
    }
    StreamErrorCallback error()
    {
        return [this](tovi::Error const& e) {
            std::lock_guard lock(mutex);
            errors.push_back(e.text());
        };
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return samples.size();
    }
};

TEST(SimAudioEngine, DeliversTheSourceOnlyWhileRunning)
{
    AudioEngine engine;
    auto device = engine.add_input_device();
    device->set_source({0.5f, -0.5f, 1.0f});
    ReceivedAudio received;
    auto stream = *device->build_input_stream({48000, 1, SampleFormat::I16}, received.data(), received.error());
    device->deliver(480);
    EXPECT_EQ(received.count(), 0u);  // built streams start paused
    ASSERT_TRUE(stream->play());
    device->deliver(4);
    EXPECT_EQ(received.samples, (std::vector<std::int16_t>{16384, -16384, 32767, 0}));  // silence after the source
    ASSERT_TRUE(stream->pause());
    device->deliver(480);
    EXPECT_EQ(received.count(), 4u);
}

TEST(SimAudioEngine, PacedByAManualClock)
{
    tovi::ManualClock clock;
    AudioEngine engine;
    auto device = engine.add_input_device();
    device->set_pacing(Pacing{&clock});
    ReceivedAudio received;
    auto stream = *device->build_input_stream({16000, 1, SampleFormat::I16}, received.data(), received.error());
    ASSERT_TRUE(stream->play());
    ASSERT_TRUE(clock.await_waiters(1));
    clock.advance(100ms);
    auto const watchdog = std::chrono::steady_clock::now() + 2s;
    while (received.count() < 1600 && std::chrono::steady_clock::now() < watchdog)
        std::this_thread::yield();
    EXPECT_EQ(received.count(), 1600u);
    ASSERT_TRUE(stream->pause());  // joins the pacing thread though the clock stands still
}

TEST(SimAudioEngine, PlaysAWavFileAtAcceleratedTime)
{
    // A 44-byte header and four 16-bit samples, as espeak-ng writes them.
    std::vector<std::uint8_t> wav{'R', 'I', 'F', 'F',  44, 0,    0,    0,    'W',  'A',  'V',  'E',  'f',
                                  'm', 't', ' ', 16,   0,  0,    0,    1,    0,    1,    0,    0x80, 0xBB,
                                  0,   0,   0,   0x77, 1,  0,    2,    0,    16,   0,    'd',  'a',  't',
                                  'a', 8,   0,   0,    0,  0xFF, 0x7F, 0x01, 0x80, 0x00, 0x40, 0,    0};
    auto const file = std::filesystem::temp_directory_path() / "tovi-sim-source.wav";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<char const*>(wav.data()), static_cast<long>(wav.size()));
    tovi::ManualClock clock;
    AudioEngine engine;
    auto device = engine.add_input_device();
    ASSERT_TRUE(device->set_source_wav(file));
    std::filesystem::remove(file);
    device->set_pacing(Pacing{&clock, std::chrono::milliseconds(10), 10.0});
    ReceivedAudio received;
    auto stream = *device->build_input_stream({48000, 1, SampleFormat::I16}, received.data(), received.error());
    ASSERT_TRUE(stream->play());
    ASSERT_TRUE(clock.await_waiters(1));
    clock.advance(10ms);  // ten 10 ms periods at ten times real time
    auto const watchdog = std::chrono::steady_clock::now() + 2s;
    while (received.count() < 4800 && std::chrono::steady_clock::now() < watchdog)
        std::this_thread::yield();
    ASSERT_TRUE(stream->pause());
    ASSERT_EQ(received.count(), 4800u);
    EXPECT_EQ(std::vector<std::int16_t>(received.samples.begin(), received.samples.begin() + 4),
              (std::vector<std::int16_t>{32767, -32767, 16384, 0}));
}

TEST(SimAudioEngine, FaultsReachTheStream)
{
    AudioEngine engine;
    auto device = engine.add_input_device();
    ReceivedAudio received;
    auto stream = *device->build_input_stream({48000, 1, SampleFormat::I16}, received.data(), received.error());
    ASSERT_TRUE(stream->play());
    device->fail_stream_after(100, tovi::Error("glitch"));
    device->deliver(480);
    device->deliver(480);
    EXPECT_EQ(received.count(), 100u);
    EXPECT_EQ(received.errors, std::vector<std::string>{"glitch"});

    engine.remove_input_device(device);
    EXPECT_EQ(engine.default_input_device(), nullptr);
    EXPECT_EQ(received.errors.back(), "The audio device was removed");
    EXPECT_FALSE(device->build_input_stream({48000, 1, SampleFormat::I16}, {}, {}).has_value());
}

}  // namespace
}  // namespace tovi::sim
