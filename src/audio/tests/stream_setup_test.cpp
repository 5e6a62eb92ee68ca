#include "audio/stream_setup.h"

#include "log/testing/log_capture.h"
#include "os/sim/audio_engine.h"

#include <gtest/gtest.h>

namespace tovi::audio {
namespace {

using os::SampleFormat;

struct StreamSetupFixture {
    sim::AudioEngine engine;
    std::shared_ptr<CaptureShared> shared =
        std::make_shared<CaptureShared>(std::make_shared<std::atomic<bool>>(false), system_clock());
};

std::function<std::optional<Error>(os::InputConfig const&)> fail_all_but(std::optional<os::InputConfig> ok)
{
    return [ok](os::InputConfig const& c) -> std::optional<Error> {
        if (ok && c == *ok)
            return std::nullopt;
        return Error("format not supported");
    };
}

TEST(InitAudioStream, ChoosesTheConfiguration)
{
    struct Case {
        char const* name;
        sim::InputDeviceSpec blueprint;
        std::optional<os::InputConfig> buildable;
        std::string error;  // display text, empty on success
        std::vector<os::InputConfig> attempts;
        std::vector<std::string> lines;
    };
    os::InputConfig const def{44100, 2, SampleFormat::I16};
    std::vector<os::SupportedInputRange> const two_equal{{8000, 48000, 2, SampleFormat::I16},
                                                         {8000, 48000, 2, SampleFormat::I16}};
    Case const cases[] = {
        {"default builds; the supported list is never read",
         {"Mic", def, std::unexpected(Error("must not be listed"))},
         def,
         "",
         {def},
         {"[init_audio_stream] Using device: Mic", "Default config: sample_rate=44100, channels=2, format=I16",
          "Stream built with default config in "}},
        {"fallbacks by score",
         {"Mic", def,
          std::vector<os::SupportedInputRange>{{8000, 16000, 1, SampleFormat::I16},
                                               {44100, 96000, 1, SampleFormat::F32}}},
         os::InputConfig{16000, 1, SampleFormat::I16},
         "",
         {def, {48000, 1, SampleFormat::F32}, {16000, 1, SampleFormat::I16}},
         {"Default config build failed: Failed to build input stream: format not supported, trying fallbacks...",
          "Enumerating fallback configs: 2 candidates",
          "Fallback #1: sample_rate=48000, channels=1, format=F32 (score=315)",
          "Fallback #1 failed: Failed to build input stream: format not supported",
          "Fallback #2: sample_rate=16000, channels=1, format=I16 (score=80)", "Fallback #2 succeeded! Total init="}},
        {"equal scores keep the listing order; the last error is returned",
         {"Mic", def, two_equal},
         std::nullopt,
         "Failed to build input stream: format not supported",
         {def, {48000, 2, SampleFormat::I16}, {48000, 2, SampleFormat::I16}},
         {"All configurations failed. Returning error: Failed to build input stream: format not supported"}},
        {"default fails to build, nothing listed",
         {"Mic", def, std::vector<os::SupportedInputRange>{}},
         std::nullopt,
         "Failed to build input stream: All configurations failed",
         {def},
         {}},
        {"no default and nothing listed",
         {"Mic", std::unexpected(Error("no default")), std::vector<os::SupportedInputRange>{}},
         std::nullopt,
         "Failed to get default input config: no default",
         {},
         {"default_input_config() failed: no default, trying fallbacks..."}},
        {"the list cannot be read",
         {"Mic", std::unexpected(Error("no default")), std::unexpected(Error("busy"))},
         std::nullopt,
         "Failed to get default input config: Cannot enumerate configs: busy",
         {},
         {}},
        {"a nameless device",
         {"", def, std::vector<os::SupportedInputRange>{}, false},
         def,
         "",
         {def},
         {"[init_audio_stream] Using device: Unknown"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        log::test::LogCapture capture;
        StreamSetupFixture f;
        auto device = f.engine.add_input_device(c.blueprint);
        device->fail_builds(fail_all_but(c.buildable));
        auto const result = init_audio_stream(f.engine, f.shared);
        EXPECT_EQ(result ? std::string() : result.error().display(), c.error);
        if (result) {
            EXPECT_EQ(result->sample_rate, c.buildable->sample_rate);
        }
        EXPECT_EQ(device->build_attempts(), c.attempts);
        for (auto const& line : c.lines)
            EXPECT_TRUE(capture.logged(line)) << line;
    }
}

TEST(InitAudioStream, NoDefaultDevice)
{
    log::test::LogCapture capture;
    StreamSetupFixture f;
    auto const result = init_audio_stream(f.engine, f.shared);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), "No input device found");
    EXPECT_EQ(capture.lines_containing("[init_audio_stream]").size(), 1u);
}

TEST(BuildInputStream, FeedsFloatsToTheCaptureCallback)
{
    log::test::LogCapture capture;
    StreamSetupFixture f;
    auto device = f.engine.add_input_device({"Mic", os::InputConfig{48000, 2, SampleFormat::U8}});
    device->set_source({1.0f, -1.0f});
    auto built = init_audio_stream(f.engine, f.shared);
    ASSERT_TRUE(built.has_value());
    f.shared->is_recording->store(true);
    ASSERT_TRUE(built->stream->play());
    device->deliver(480);
    EXPECT_TRUE(capture.logged("[AudioCallback] FIRST callback after start! 960 samples (u8)"));
    auto state = f.shared->state.lock();
    ASSERT_EQ((*state)->samples.size(), 960u);
    EXPECT_EQ((*state)->samples[0], 1.0f);
    EXPECT_EQ((*state)->samples[1], -1.0f);
}

TEST(BuildInputStream, StreamErrorsAreOnlyLogged)
{
    log::test::LogCapture capture;
    StreamSetupFixture f;
    auto device = f.engine.add_input_device();
    auto built = init_audio_stream(f.engine, f.shared);
    ASSERT_TRUE(built->stream->play());
    f.engine.remove_input_device(device);
    EXPECT_TRUE(capture.logged("[AudioCallback] Stream error: The audio device was removed"));
}

TEST(ListAudioInputDevices, ListsUsableDevicesAndMarksTheDefault)
{
    StreamSetupFixture f;
    f.engine.add_input_device({"USB Mic"});
    f.engine.add_input_device(
        {"Line In", os::InputConfig{48000, 1, SampleFormat::F32}, std::vector<os::SupportedInputRange>{}});
    f.engine.add_input_device({"Broken", os::InputConfig{48000, 1, SampleFormat::F32}, std::unexpected(Error("gone"))});
    f.engine.add_input_device({"", os::InputConfig{48000, 1, SampleFormat::F32},
                               std::vector<os::SupportedInputRange>{{8000, 48000, 1, SampleFormat::I16}}, false});
    f.engine.add_input_device({"USB Mic"});
    auto const devices = list_audio_input_devices(f.engine);
    ASSERT_TRUE(devices.has_value());
    EXPECT_EQ(*devices, (std::vector<AudioInputDevice>{{"USB Mic", true}, {"USB Mic", true}}));
    EXPECT_EQ(nlohmann::ordered_json(devices->front()).dump(), R"({"name":"USB Mic","is_default":true})");

    f.engine.fail_enumeration(Error("no engine"));
    EXPECT_EQ(list_audio_input_devices(f.engine).error(), "Failed to enumerate devices: no engine");
}

TEST(SetAudioInputDevice, OnlyNotesTheChoice)
{
    log::test::LogCapture capture;
    set_audio_input_device("USB Mic");
    EXPECT_TRUE(capture.logged("[set_audio_input_device] Device selection noted: USB Mic"));
}

}  // namespace
}  // namespace tovi::audio
