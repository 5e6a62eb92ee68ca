#include "audio/mic_test.h"

#include "log/testing/log_capture.h"
#include "os/sim/audio_engine.h"

#include <gtest/gtest.h>

#include <thread>

namespace tovi::audio {
namespace {

using namespace std::chrono_literals;
using os::SampleFormat;

struct Rig {
    log::test::LogCapture capture;
    ManualClock clock;
    sim::AudioEngine engine;
    BackgroundThreads threads;  // the test's thread, joined before the engine goes
    MicTestSlot slot;
    std::mutex mutex;
    std::vector<float> levels;

    EventEmitter emitter()
    {
        return [this](std::string_view event, nlohmann::ordered_json level) {
            EXPECT_EQ(event, "mic-level");
            std::lock_guard lock(mutex);
            levels.push_back(level.get<float>());
        };
    }
    std::size_t level_count()
    {
        std::lock_guard lock(mutex);
        return levels.size();
    }
    std::expected<void, std::string> start() { return start_mic_test(slot, threads, engine, emitter(), clock); }
    bool slot_filled() { return (*slot.lock())->has_value(); }
    // The test thread drops its stream after the stop; wait for that (watchdog 2 s).
    static bool closed(sim::InputDevice& device)
    {
        for (auto until = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < until;)
            if (device.open_streams() == 0)
                return true;
        return false;
    }
};

TEST(MicTest, MetersTheDefaultDeviceUntilStopped)
{
    for (auto format : {SampleFormat::F32, SampleFormat::I16, SampleFormat::U16, SampleFormat::F64}) {
        SCOPED_TRACE(os::sample_format_name(format));
        Rig rig;
        auto device = rig.engine.add_input_device({"Mic", os::InputConfig{48000, 1, format}});
        device->set_source(std::vector<float>(48000, 0.1f));
        ASSERT_TRUE(rig.start());
        EXPECT_EQ(device->running_streams(), 1u);
        ASSERT_TRUE(rig.start());  // a second start while one runs starts nothing
        EXPECT_EQ(device->open_streams(), 1u);

        device->deliver(480);  // less than 30 ms after the meter began
        EXPECT_EQ(rig.level_count(), 0u);
        rig.clock.advance(30ms);
        device->deliver(480);
        rig.clock.advance(10ms);
        device->deliver(480);
        ASSERT_EQ(rig.level_count(), 1u);
        EXPECT_NEAR(rig.levels[0], 0.5f, 1e-3);

        ASSERT_TRUE(stop_mic_test(rig.slot));
        EXPECT_TRUE(Rig::closed(*device));
        EXPECT_FALSE(rig.slot_filled());
        ASSERT_TRUE(rig.start());  // a new test opens a new stream
        EXPECT_EQ(device->running_streams(), 1u);
        ASSERT_TRUE(stop_mic_test(rig.slot));
        EXPECT_TRUE(Rig::closed(*device));
    }
}

// NOTE: a failed start is answered as an error and leaves the slot empty, so a retry can succeed.
TEST(MicTest, FailedStartIsReportedAndClearsTheSlot)
{
    struct Case {
        char const* name;
        std::function<void(sim::AudioEngine&)> setup;
        std::string error;
    };
    Case const cases[] = {
        {"no device", [](auto&) {}, "No input device found"},
        {"no default configuration",
         [](auto& e) {
             e.add_input_device({"Mic", std::unexpected(Error("config unavailable"))});
         },
         "config unavailable"},
        {"stream cannot be built",
         [](auto& e) { e.add_input_device()->fail_builds([](auto const&) { return Error("exclusive mode"); }); },
         "exclusive mode"},
        {"stream cannot start", [](auto& e) { e.add_input_device()->fail_next_play(Error("busy")); }, "busy"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.setup(rig.engine);
        auto const started = rig.start();
        ASSERT_FALSE(started.has_value());
        EXPECT_EQ(started.error(), c.error);
        EXPECT_TRUE(rig.capture.logged("[MicTest] Failed to start stream: " + c.error));
        EXPECT_FALSE(rig.slot_filled());
    }
}

TEST(MicTest, CommandsReportAPoisonedSlot)
{
    Rig rig;
    EXPECT_TRUE(stop_mic_test(rig.slot));  // nothing running: nothing to do
    rig.slot.poison();
    EXPECT_EQ(rig.start().error(), "poisoned lock: another task failed inside");
    EXPECT_EQ(stop_mic_test(rig.slot).error(), "poisoned lock: another task failed inside");
}

TEST(MicTest, StreamErrorsAreLoggedAndTheTestGoesOn)
{
    Rig rig;
    auto device = rig.engine.add_input_device();
    ASSERT_TRUE(rig.start());
    rig.engine.remove_input_device(device);
    EXPECT_TRUE(rig.capture.logged("[MicTest] Stream error: The audio device was removed"));
    EXPECT_TRUE(rig.slot_filled());
    ASSERT_TRUE(stop_mic_test(rig.slot));
    EXPECT_TRUE(Rig::closed(*device));
}

}  // namespace
}  // namespace tovi::audio
