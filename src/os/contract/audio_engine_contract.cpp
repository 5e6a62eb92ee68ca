// What every os::AudioEngine does, on the backend this executable was built for, with the system's
// default microphone (the test run's virtual one) and default output.

#include "os/contract/desktop_contract.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tovi::os::contract {
namespace {

class AudioEngineContract : public Contract {
protected:
    std::shared_ptr<AudioEngine> audio_engine = make_audio_engine(scratch());
};

TEST_F(AudioEngineContract, TheDefaultDeviceIsListedWithItsConfiguration)
{
    auto device = audio_engine->default_input_device();
    ASSERT_TRUE(device) << "no default capture device";
    auto const name = device->name();
    ASSERT_TRUE(name) << name.error().text();
    EXPECT_FALSE(name->empty());

    auto const devices = audio_engine->input_devices();
    ASSERT_TRUE(devices) << devices.error().text();
    EXPECT_TRUE(std::ranges::any_of(*devices, [&](auto const& listed) { return listed->name() == *name; }))
        << "the default device " << *name << " is not in the list";

    auto const config = device->default_input_config();
    ASSERT_TRUE(config) << config.error().text();
    EXPECT_GT(config->sample_rate, 0u);
    EXPECT_GT(config->channels, 0u);
    auto const ranges = device->supported_input_configs();
    ASSERT_TRUE(ranges) << ranges.error().text();
    EXPECT_TRUE(std::ranges::any_of(*ranges, [&](SupportedInputRange const& range) {
        return range.channels == config->channels && range.format == config->format &&
               range.min_sample_rate <= config->sample_rate && config->sample_rate <= range.max_sample_rate;
    })) << "the default configuration is not among the supported ones";
}

TEST_F(AudioEngineContract, ACaptureStreamDeliversItsFormatOnceItPlays)
{
    auto device = audio_engine->default_input_device();
    ASSERT_TRUE(device);
    auto const config = device->default_input_config();
    ASSERT_TRUE(config);

    std::atomic<std::size_t> samples = 0;
    std::atomic<int> malformed = 0;
    std::atomic<int> errors = 0;
    auto stream = device->build_input_stream(
        *config,
        [&](InputBuffer const& buffer) {
            if (buffer.format != config->format || buffer.samples % config->channels != 0 || !buffer.data)
                ++malformed;
            samples += buffer.samples;
        },
        [&](tovi::Error const&) { ++errors; });
    ASSERT_TRUE(stream) << stream.error().text();
    EXPECT_EQ(samples.load(), 0u) << "a stream is built paused";

    ASSERT_TRUE((*stream)->play());
    std::size_t const tenth_of_a_second = config->sample_rate / 10 * config->channels;
    EXPECT_TRUE(eventually([&] { return samples.load() >= tenth_of_a_second; }))
        << "only " << samples.load() << " samples arrived";
    EXPECT_TRUE((*stream)->pause());
    stream->reset();  // no callback runs once the stream is gone
    EXPECT_EQ(malformed.load(), 0);
    EXPECT_EQ(errors.load(), 0);
}

TEST_F(AudioEngineContract, PlaybackReturnsOnceItHasPlayed)
{
    auto output = audio_engine->open_default_output(48000, 1);
    ASSERT_TRUE(output) << output.error().text();
    std::vector<std::int16_t> tone(4800);  // 100 ms
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / 48000));
    auto const played = (*output)->play_to_end(tone);
    EXPECT_TRUE(played) << played.error().text();
}

}  // namespace
}  // namespace tovi::os::contract
