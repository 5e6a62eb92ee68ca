// The two ends of a dictation's recognition, in real time on the simulated desktop with the real
// start-up, the real pipeline and the fake service on loopback.
//
// BM_ReleaseToUploadArrived: from the trigger's key-up to the fake service having read the whole
// upload request. Counted: the hook and the session handling the release, the recorder's 50 ms wait
// for audio still in flight, finishing the Ogg stream, starting the pipeline task, building the
// form and sending it over loopback, the service reading it. Target: the 50 ms plus under 10 ms.
// With stalled_account_calls=4, four account calls hang at another service the whole time (more
// than the program's shared workers): the figure must stay the same.
//
// BM_AnswerToPasteKeys: from the fake service having finished writing its answer to the program
// injecting the Ctrl+V keys into the simulated input. Counted: reading and parsing the answer, the
// delivery decision, releasing the modifiers, saving and writing the clipboard, reading it back to
// verify it, focusing the target. Not counted: the paste's fixed waits on the program's clock (200 ms
// for the modifiers' release to arrive, 30 ms before the clipboard is verified), because the program
// runs on a clock whose sleeps return at once by moving its time forward. Target: under 5 ms.
//
// BM_CallBesideHungCalls: a page's account call, from the invoke to its answer, alone and while
// hung_account_calls=4 others hang at another service (as many as the shell's workers and more):
// the fifth call is answered at once, not when a hung one gives up 10 s later.
//
// Each also reports the median and the slowest iteration as counters.

#include "api/asr_request.h"
#include "api/testing/fake_service.h"
#include "dictation/dictation.h"
#include "lib/settings_commands.h"
#include "lib/testing/shell_fixture.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace tovi;
using namespace std::chrono_literals;
using api::test::FakeService;
using api::test::Reply;
using SteadyTime = std::chrono::steady_clock::time_point;

std::string answer(std::string_view text)
{
    return fmt::format(
        R"({{"errCode":0,"errMsg":"ok","data":{{"originalText":"{0}","normalizedText":"{0}",)"
        R"("language":"en","shouldPopup":false,"shouldReplace":false,"isSearch":false,"costTime":12}}}})",
        text);
}

// Real time, except that sleeping moves the clock forward instead of waiting. Waits on a condition
// still wait in real time, in short slices so that a deadline brought closer by someone's sleep is
// noticed. Two threads sleeping at once both move it: it runs ahead, never behind.
class SkippingClock final : public Clock {
public:
    SteadyTime steady_now() const override { return std::chrono::steady_clock::now() + skipped(); }
    WallTime wall_now() const override
    {
        return std::chrono::system_clock::now() +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(skipped());
    }
    void sleep_until(SteadyTime deadline) override
    {
        if (auto const gap = deadline - steady_now(); gap > Duration::zero())
            m_skipped += gap.count();
    }
    bool wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, SteadyTime deadline,
                    std::function<bool()> const& ready) override
    {
        while (!ready()) {
            auto const now = steady_now();
            if (now >= deadline)
                return false;
            condition.wait_for(lock, std::min<Duration>(deadline - now, 5ms));
        }
        return true;
    }

private:
    Duration skipped() const { return Duration(m_skipped.load()); }
    std::atomic<Duration::rep> m_skipped{0};
};

// Waits in real time, pumping the main thread, at most `limit`.
bool wait_for(tovi::test::ShellFixture& shell, std::function<bool()> const& done, std::chrono::seconds limit = 10s)
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        shell.host().wait_and_run(1ms);
    return done();
}

std::optional<SteadyTime> replied_at(FakeService const& service, std::size_t request)
{
    auto const requests = service.requests();
    return request < requests.size() ? requests[request].replied_at : std::nullopt;
}

// Records each iteration's time and reports the median and the slowest.
class Timings {
public:
    void add(benchmark::State& state, std::chrono::nanoseconds elapsed)
    {
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        m_ms.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
    }
    void report(benchmark::State& state)
    {
        if (m_ms.empty())
            return;
        std::sort(m_ms.begin(), m_ms.end());
        state.counters["median_ms"] = m_ms[m_ms.size() / 2];
        state.counters["max_ms"] = m_ms.back();
    }

private:
    std::vector<double> m_ms;
};

void BM_ReleaseToUploadArrived(benchmark::State& state)
{
    FakeService service;
    // An empty text ends each dictation idle, so that no paste runs between iterations.
    service.script(std::string(api::asr_path), {Reply::json(200, answer(""))});
    tovi::test::ShellFixture shell({.start = false});
    auto mic = shell.audio.add_input_device();
    mic->set_source(std::vector<float>(48000 * 5, 0.2f));
    shell.desktop.launch_focused(sim::edit_box());
    (void)set_api_base_url(shell.state(), service.base_url());
    **shell.state().sid.lock() = "session";
    shell.start();
    if (!wait_for(shell,
                  [&] { return shell.log.logged("Audio pre-warm") && shell.desktop.keyboard_hook().installed(); })) {
        state.SkipWithError("start-up did not finish");
        return;
    }
    FakeService hanging;
    hanging.script("/api/my-info", {Reply::hang()});
    auto const stalled_calls = static_cast<std::size_t>(state.range(0));
    auto& input = shell.desktop.input();
    Timings timings;
    for (auto _ : state) {
        // Calls that are never answered; each gives up after its 10 s limit, so new ones keep the
        // count of stuck calls up.
        for (std::size_t call = 0; call < stalled_calls; ++call)
            (void)shell.page("main").invoke_later("get_user_info", {{"apiUrl", hanging.base_url()}});
        auto const request = service.requests().size();
        auto const pressed = std::chrono::steady_clock::now();
        input.key_down(os::vk::right_menu);
        if (!wait_for(shell, [&] { return is_recorder_recording(shell.state()); })) {
            state.SkipWithError("the recording did not start");
            return;
        }
        mic->deliver(48000 / 2);  // half a second of audio
        // A release before 400 ms would be held back as a short tap.
        wait_for(shell, [&] { return std::chrono::steady_clock::now() - pressed > 450ms; });
        auto const released = std::chrono::steady_clock::now();
        input.key_up(os::vk::right_menu);
        if (!service.wait_for_requests(request + 1, 10s)) {
            state.SkipWithError("the upload did not arrive");
            return;
        }
        timings.add(state, service.requests()[request].received_at - released);
        if (!wait_for(shell, [&] { return !shell.state().is_processing; })) {
            state.SkipWithError("the dictation did not end");
            return;
        }
    }
    timings.report(state);
    shell.finish();
}

void BM_AnswerToPasteKeys(benchmark::State& state)
{
    FakeService service;
    service.script(std::string(api::asr_path), {Reply::json(200, answer("hello world"))});
    SkippingClock clock;
    tovi::test::ShellFixture shell({.clock = &clock});
    (void)set_api_base_url(shell.state(), service.base_url());
    **shell.state().sid.lock() = "session";
    shell.desktop.launch_focused(sim::edit_box());
    std::atomic<SteadyTime::rep> paste_keys{0};
    shell.desktop.input().observe_injections([&](sim::Input::Injection const& injection) {
        for (auto const& key : injection.events)
            if (key.vk == os::vk::key_v && (key.flags & os::keyeventf::key_up) == 0)
                paste_keys = std::chrono::steady_clock::now().time_since_epoch().count();
    });
    // What the recognition needs of a one-second recording; the service does not decode it.
    auto recording = std::make_shared<audio::RecordingResult>();
    recording->samples.assign(48000, 0.1f);
    recording->sample_rate = 48000;
    recording->channels = 1;
    recording->ogg_data.assign(4000, 0x4F);
    Timings timings;
    for (auto _ : state) {
        paste_keys = 0;
        auto const request = service.requests().size();
        shell.state().is_processing = true;
        shell.dictation().run_pipeline_task({recording, service.base_url(), {}, focus::Editability::Assumed},
                                            [] { return false; });
        shell.run();
        if (paste_keys == 0) {
            state.SkipWithError("no Ctrl+V was injected");
            return;
        }
        // The service notes the time once its write has returned, which may be after the client
        // has already read the answer.
        std::optional<SteadyTime> answered;
        for (int attempt = 0; attempt < 1000 && !(answered = replied_at(service, request)); ++attempt)
            std::this_thread::sleep_for(1ms);
        if (!answered) {
            state.SkipWithError("the service did not answer");
            return;
        }
        timings.add(state, SteadyTime(SteadyTime::duration(paste_keys.load())) - *answered);
    }
    timings.report(state);
    shell.finish();
}

void BM_CallBesideHungCalls(benchmark::State& state)
{
    FakeService hanging;
    hanging.script("/api/my-info", {Reply::hang()});
    FakeService answering;
    answering.script("/api/my-info", {Reply::json(200, R"({"errCode":0,"errMsg":"ok","data":{}})")});
    tovi::test::ShellFixture shell;
    **shell.state().sid.lock() = "session";
    auto const hung_calls = static_cast<std::size_t>(state.range(0));
    for (std::size_t call = 0; call < hung_calls; ++call)
        (void)shell.page("main").invoke_later("get_user_info", {{"apiUrl", hanging.base_url()}});
    if (!hanging.wait_for_requests(hung_calls, 10s)) {
        state.SkipWithError("the calls did not reach the hanging service");
        return;
    }
    Timings timings;
    for (auto _ : state) {
        auto const asked = std::chrono::steady_clock::now();
        auto const reply = shell.page("result").invoke_later("get_user_info", {{"apiUrl", answering.base_url()}});
        // The hung calls give up after 10 s; a call that waited for one of them would show it here.
        if (!wait_for(
                shell, [&] { return shell.page("result").answer(reply).has_value(); }, 15s)) {
            state.SkipWithError("the call was not answered");
            return;
        }
        timings.add(state, std::chrono::steady_clock::now() - asked);
    }
    timings.report(state);
    hanging.stop();
    shell.finish();
}

BENCHMARK(BM_ReleaseToUploadArrived)
    ->ArgName("stalled_account_calls")
    ->Arg(0)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_AnswerToPasteKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_CallBesideHungCalls)
    ->ArgName("hung_account_calls")
    ->Arg(0)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
