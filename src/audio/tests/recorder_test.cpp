#include "audio/recorder.h"

#include "log/testing/log_capture.h"
#include "os/sim/audio_engine.h"

#include <gtest/gtest.h>
#include <opusfile.h>

#include <future>
#include <thread>

namespace tovi::audio {
namespace {

using namespace std::chrono_literals;
using os::SampleFormat;
using Kind = RecorderError::Kind;

// A recorder on the simulated engine with a clock that only the test moves. Audio arrives only when
// the test delivers it.
struct Rig {
    log::test::LogCapture capture;
    ManualClock clock;
    sim::AudioEngine engine;
    std::shared_ptr<sim::InputDevice> device;
    std::vector<float> levels;
    std::unique_ptr<Recorder> recorder;

    explicit Rig(sim::InputDeviceSpec blueprint = {"Sim Mic", os::InputConfig{48000, 2, SampleFormat::I16}})
        : device(engine.add_input_device(std::move(blueprint)))
    {
        device->set_source(std::vector<float>(48000 * 2 * 3, 0.25f));
        recorder = std::make_unique<Recorder>(engine, clock);
        recorder->set_app_handle(
            [this](std::string_view, nlohmann::ordered_json level) { levels.push_back(level.get<float>()); });
    }

    template <class F>
    static auto finish(std::future<F>& future)
    {
        // Watchdog: a hang fails the test instead of blocking it.
        if (future.wait_for(5s) != std::future_status::ready)
            ADD_FAILURE() << "recorder call did not return";
        return future.get();
    }

    std::expected<void, RecorderError> init()
    {
        auto future = std::async(std::launch::async, [this] { return recorder->init(); });
        if (clock.await_waiters(2, 2s))  // the caller's 10 s limit and the 1 s warm-up
            clock.advance(1s);
        return finish(future);
    }
    std::expected<void, RecorderError> start(std::uint32_t bitrate = 32000)
    {
        auto future = std::async(std::launch::async, [this, bitrate] { return recorder->start_with_bitrate(bitrate); });
        return finish(future);
    }
    // Buffers delivered by `during_tail` arrive while the thread waits for audio still in flight.
    std::expected<RecordingResult, RecorderError> stop(std::function<void()> during_tail = {})
    {
        auto future = std::async(std::launch::async, [this] { return recorder->stop(); });
        if (clock.await_waiters(1, 2s)) {
            if (during_tail)
                during_tail();
            clock.advance(50ms);
        }
        return finish(future);
    }
    bool eventually_logged(std::string_view line)
    {
        for (auto deadline = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(1ms))
            if (capture.logged(line))
                return true;
        return false;
    }
};

TEST(Recorder, RecordsFromWarmUpToStop)
{
    Rig rig;
    ASSERT_TRUE(rig.init());
    EXPECT_TRUE(rig.capture.logged("[RecorderThread] WASAPI warmup complete in 1000ms, sr=48000, ch=2"));
    EXPECT_EQ(rig.device->running_streams(), 0u);  // warmed up, then paused

    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(rig.recorder->is_recording());
    EXPECT_EQ(rig.device->running_streams(), 1u);
    for (int i = 0; i < 100; ++i) {
        rig.device->deliver(480);
        rig.clock.advance(10ms);
    }
    auto const result = rig.stop([&] { rig.device->deliver(1200); });
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_FALSE(rig.recorder->is_recording());
    EXPECT_EQ(rig.device->running_streams(), 0u);

    EXPECT_EQ(result->samples.size(), 2 * (48000u + 1200u));
    EXPECT_EQ(result->sample_rate, 48000u);
    EXPECT_EQ(result->channels, 2);
    EXPECT_EQ(result->pcm_duration_ms, 1025u);
    EXPECT_EQ(result->ogg_duration_ms, 1040u);
    EXPECT_EQ(result->wav_size_estimate, 44u + 2 * 49200u);
    int error = 0;
    auto* decoded = op_open_memory(result->ogg_data.data(), result->ogg_data.size(), &error);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(op_pcm_total(decoded, -1), 52 * 960);
    op_free(decoded);

    EXPECT_GE(rig.levels.size(), 30u);
    EXPECT_LE(rig.levels.size(), 34u);
    EXPECT_NEAR(rig.levels.front(), 1.0f, 1e-3);  // 0.25 constant: RMS x 5 caps at 1
    for (auto const* line : {"[AudioCallback] FIRST callback after start! 960 samples (i16)",
                             "[RecorderThread] Appending 2400 tail samples (25ms) to recording",
                             "[RecorderThread] Stream paused OK (mic icon should disappear)",
                             "[Recorder.stop] Got audio data: 98400 samples",
                             "[RecorderThread] Stopped: 98400 samples, 1.02s, OGG/Opus: "})
        EXPECT_TRUE(rig.capture.logged(line)) << line;
}

TEST(Recorder, HandleRefusesWithoutContactingTheThread)
{
    Rig rig;
    auto const not_recording = rig.recorder->stop();
    EXPECT_EQ(not_recording.error().display(), "Recorder is not recording");
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.start().error().display(), "Recorder is already recording");
    rig.recorder->reinit_if_idle();
    EXPECT_FALSE(rig.capture.logged("Reinit"));
    ASSERT_TRUE(rig.stop());

    Recorder bare(rig.engine, rig.clock);
    EXPECT_EQ(bare.start_with_bitrate(32000).error(), RecorderError(Kind::Channel, "App handle not set"));
    bare.app_handle_for_testing().poison();
    bare.set_app_handle([](std::string_view, nlohmann::ordered_json) {});
    EXPECT_EQ(bare.start_with_bitrate(32000).error().display(),
              "Channel error: Failed to lock app_handle: poisoned lock: another task failed inside");
}

TEST(Recorder, StartBeforeInitSetsUpWithoutWarmUp)
{
    Rig rig;
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(rig.capture.logged("[RecorderThread] Not initialized, doing full init first..."));
    EXPECT_FALSE(rig.capture.logged("Warming up"));
    ASSERT_TRUE(rig.stop());
    // A later Init finds the stream ready.
    auto future = std::async(std::launch::async, [&] { return rig.recorder->init(); });
    EXPECT_TRUE(Rig::finish(future));
    EXPECT_TRUE(rig.capture.logged("[RecorderThread] Already initialized, skipping"));
}

TEST(Recorder, DiscardsStaleAudioAtStart)
{
    Rig rig({"Mic", os::InputConfig{48000, 1, SampleFormat::F32}});
    (*rig.recorder->capture_for_testing().ring_buffer.lock())->assign(4800, 0.5f);
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(rig.capture.logged("[RecorderThread] Discarding 4800 stale ring buffer samples (100ms)"));
    auto const result = rig.stop();
    EXPECT_TRUE(result->samples.empty());
    EXPECT_TRUE(
        rig.capture.logged("[RecorderThread] Stopped: 0 samples, 0.00s, OGG/Opus: 102 bytes (0.4x compression)"));
}

TEST(Recorder, KeepsTheFirstBuffersInOrder)
{
    Rig rig({"Mic", os::InputConfig{48000, 1, SampleFormat::F32}});
    std::vector<float> ramp(48000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / static_cast<float>(ramp.size());
    rig.device->set_source(ramp);
    // The first 100 ms are waiting the moment the stream starts, before the start has answered.
    rig.device->deliver_at_play(4800);
    ASSERT_TRUE(rig.start());
    rig.device->deliver(4800);
    auto const result = rig.stop([&] { rig.device->deliver(480); });
    ASSERT_TRUE(result.has_value()) << result.error().display();
    std::vector<float> const expected(ramp.begin(), ramp.begin() + 4800 + 4800 + 480);
    EXPECT_EQ(result->samples, expected) << "every buffer from the first one on, in the order heard";
}

// A start that fails after the stream was started closes the microphone again before answering.
TEST(Recorder, FailedStartLeavesTheMicrophoneClosed)
{
    struct Case {
        char const* name;
        std::function<void(Rig&)> fault;
        std::uint32_t bitrate;
        std::string error;
    };
    Case const cases[] = {
        {"encoder cannot be created", {}, 0, "Opus encoder error: Failed to set Opus bitrate: invalid argument"},
        {"capture state poisoned", [](Rig& r) { r.recorder->capture_for_testing().state.poison(); }, 32000,
         "Channel error: poisoned lock: another task failed inside"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.fault)
            c.fault(rig);
        auto const started = rig.start(c.bitrate);
        ASSERT_FALSE(started.has_value());
        EXPECT_EQ(started.error().display(), c.error);
        EXPECT_FALSE(rig.recorder->is_recording());
        EXPECT_EQ(rig.device->running_streams(), 0u);
        EXPECT_EQ(rig.device->open_streams(), 1u);  // kept, paused, for the next start
        rig.recorder->capture_for_testing().state.clear_poison();
        ASSERT_TRUE(rig.start());
        EXPECT_FALSE(rig.capture.logged("doing full init first...") &&
                     rig.capture.lines_containing("doing full init first").size() > 1);
    }
}

// The caller gave up after 5 s; the thread finishes the start later and must not leave a recording
// running that nobody will stop.
TEST(Recorder, LateStartIsRolledBack)
{
    Rig rig;
    rig.device->fail_builds([&](os::InputConfig const&) -> std::optional<Error> {
        rig.clock.sleep_for(6s);  // a device that takes 6 s to open
        return std::nullopt;
    });
    auto future = std::async(std::launch::async, [&] { return rig.recorder->start_with_bitrate(32000); });
    ASSERT_TRUE(rig.clock.await_waiters(2, 2s));
    rig.clock.advance(5s);
    auto const started = Rig::finish(future);
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error().display(),
              "Channel error: Timeout waiting for recording to start: timed out waiting on channel");
    rig.clock.advance(1s);
    ASSERT_TRUE(rig.eventually_logged("[RecorderThread] Start was answered too late, rolling the recording back"));
    EXPECT_FALSE(rig.recorder->is_recording());
    EXPECT_EQ(rig.device->running_streams(), 0u);
    rig.device->fail_builds({});
    ASSERT_TRUE(rig.start());  // and the next start works normally
}

TEST(Recorder, PlayFailureRebuildsTheStreamOnce)
{
    Rig rig;
    ASSERT_TRUE(rig.init());
    rig.device->fail_next_play(Error("device busy"));
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(rig.capture.logged("[RecorderThread] WARNING: stream.play() failed: device busy, rebuilding..."));
    EXPECT_TRUE(rig.capture.logged("[RecorderThread] Rebuilt stream play() OK"));
    EXPECT_EQ(rig.device->open_streams(), 1u);
}

TEST(Recorder, PauseFailureAtStopDropsTheStream)
{
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.device->deliver(480);
    rig.device->fail_next_pause(Error("pause refused"));
    auto const result = rig.stop();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->samples.size(), 960u);
    EXPECT_TRUE(rig.capture.logged("[RecorderThread] WARNING: stream.pause() failed: pause refused, dropping stream"));
    EXPECT_EQ(rig.device->open_streams(), 0u);
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.capture.lines_containing("[RecorderThread] Not initialized, doing full init first...").size(), 2u);
}

TEST(Recorder, DeviceTroubleMidRecordingKeepsWhatWasCaptured)
{
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.device->fail_stream_after(960, Error("buffer overrun"));
    rig.device->deliver(4800);
    EXPECT_TRUE(rig.capture.logged("[AudioCallback] Stream error: buffer overrun"));
    auto const result = rig.stop();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->samples.size(), 2 * 960u);

    ASSERT_TRUE(rig.start());  // the failed stream is restarted
    rig.engine.remove_input_device(rig.device);
    EXPECT_TRUE(rig.capture.logged("[AudioCallback] Stream error: The audio device was removed"));
    ASSERT_TRUE(rig.stop());
    auto const next = rig.start();
    ASSERT_FALSE(next.has_value());
    EXPECT_EQ(next.error().display(), "No input device found");
    EXPECT_FALSE(rig.recorder->is_recording());
}

TEST(Recorder, ReinitReplacesAnIdleStreamOnly)
{
    Rig rig;
    ASSERT_TRUE(rig.start());
    // The handle refuses while recording; a Reinit that reaches the thread anyway is skipped there.
    rig.recorder->reinit_if_idle();
    ASSERT_TRUE(rig.stop());
    rig.recorder->reinit_if_idle();
    ASSERT_TRUE(rig.clock.await_waiters(1, 2s));
    rig.clock.advance(500ms);
    ASSERT_TRUE(rig.eventually_logged("[RecorderThread] Reinit complete (sr=48000, ch=2)"));
    EXPECT_EQ(rig.device->running_streams(), 0u);

    rig.device->fail_builds([](os::InputConfig const&) { return Error("unplugged"); });
    rig.recorder->reinit_if_idle();
    ASSERT_TRUE(rig.eventually_logged(
        "[RecorderThread] Reinit failed: Failed to build input stream: unplugged — will retry on next Start"));
    EXPECT_EQ(rig.device->open_streams(), 0u);
    rig.device->fail_builds({});
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.capture.lines_containing("doing full init first").size(), 2u);
}

}  // namespace
}  // namespace tovi::audio
