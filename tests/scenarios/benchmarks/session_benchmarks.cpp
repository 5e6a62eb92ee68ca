// From the trigger's release to the pipeline task being started, on the simulated desktop with the
// real start-up and recorder (real time). Expected: the recorder's 50 ms wait for the tail of the
// audio plus a few milliseconds.

#include "dictation/dictation.h"
#include "lib/testing/shell_fixture.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

namespace {

using namespace tovi;

void BM_ReleaseToPipelineStarted(benchmark::State& state)
{
    tovi::test::ShellFixture shell({.start = false});
    auto mic = shell.audio.add_input_device();
    mic->set_source(std::vector<float>(48000 * 5, 0.2f));
    shell.desktop.launch_focused(sim::edit_box());
    **shell.state().sid.lock() = "session";
    std::atomic<std::int64_t> started_ns{0};
    shell.dictation().seams().start_pipeline = [&](dictation::PipelineInput) -> std::expected<void, Error> {
        started_ns = std::chrono::steady_clock::now().time_since_epoch().count();
        return {};
    };
    shell.start();
    auto const wait = [&](auto done) {
        auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < limit)
            shell.host().wait_and_run(std::chrono::milliseconds(1));
        return done();
    };
    if (!wait([&] { return shell.log.logged("Audio pre-warm") && shell.desktop.keyboard_hook().installed(); })) {
        state.SkipWithError("start-up did not finish");
        return;
    }
    auto& input = shell.desktop.input();
    for (auto _ : state) {
        started_ns = 0;
        shell.state().is_processing = false;
        auto const pressed = std::chrono::steady_clock::now();
        input.key_down(os::vk::right_menu);
        if (!wait([&] { return is_recorder_recording(shell.state()); })) {
            state.SkipWithError("the recording did not start");
            return;
        }
        mic->deliver(48000 / 2);  // half a second of audio
        // A release before 400 ms would be held back as a short tap.
        wait([&] { return std::chrono::steady_clock::now() - pressed > std::chrono::milliseconds(450); });
        input.key_up(os::vk::right_menu);
        auto const released = std::chrono::steady_clock::now().time_since_epoch().count();
        if (!wait([&] { return started_ns != 0; })) {
            state.SkipWithError("the pipeline was not started");
            return;
        }
        state.SetIterationTime(static_cast<double>(started_ns - released) / 1e9);
    }
    shell.finish();
}

BENCHMARK(BM_ReleaseToPipelineStarted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
