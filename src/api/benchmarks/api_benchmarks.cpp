// Uploading a long recording to the fake service through request_recognition (real time).
// Run: build/src/api/api_benchmarks 2>/dev/null (the debug log goes to the standard error stream).
//   upload_ms    the audio part built, the form posted and the answer read, for the Ogg stream of a
//                360 s dictation (1.41 MB: what the recorder writes at 32 kbit/s, see audio_benchmarks)
//   ogg_copies   bytes allocated in blocks at least the Ogg's size during the upload, divided by the
//                Ogg's size: every whole copy of the recording counts one. Expected 0: libcurl reads
//                the recording's own bytes through a callback, piece by piece into its send buffer.
// Counted: operator new, and libcurl's allocations through its memory callbacks, on the thread that
// uploads (libcurl runs there too). Not counted: the fake service's threads, which stand in for the
// server and keep what they receive.

#include "api/asr_request.h"
#include "api/benchmarks/large_allocations.h"
#include "api/testing/fake_service.h"
#include "api/tests/random_bytes.h"
#include "base/executor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace tovi::api {
namespace {

using test::FakeService;
using test::Reply;

constexpr std::size_t ogg_size_360s = 1'413'000;
constexpr std::uint64_t samples_360s = 48000ull * 360;

std::string const recognised = R"({"errCode":0,"errMsg":"ok","data":{"originalText":"a","normalizedText":"A.",)"
                               R"("language":"en","shouldPopup":false}})";

void BM_UploadRecording360s(benchmark::State& state)
{
    test::clear_proxy_environment();
    FakeService service;
    service.script(std::string(asr_path), {Reply::json(200, recognised)});
    Executor executor{system_clock(), 2};
    http::HttpClient client{executor};
    Guarded<std::optional<std::string>> sid{std::optional<std::string>("S1")};
    Guarded<std::optional<std::string>> uid{std::optional<std::string>("U1")};
    AsrServices services{client, {sid, uid}, [](std::string_view, nlohmann::ordered_json) {}, [] {}};
    AsrRecording const recording{.sample_count = samples_360s,
                                 .sample_rate = 48000,
                                 .channels = 1,
                                 .ogg_bytes = test::random_bytes(ogg_size_360s, 3),
                                 .wav_size_estimate = 44 + 2 * samples_360s};
    AsrTarget const target{.url = asr_url(service.base_url())};

    double upload_ms = 0;
    std::uint64_t copied = 0;
    for (auto _ : state) {
        benchmarks::count_large_allocations_here(ogg_size_360s);
        auto const began = std::chrono::steady_clock::now();
        auto const audio = build_asr_audio_part(AudioFormat::OggOpus, recording);
        auto const answer = request_recognition(services, target, audio, "", {});
        auto const took = std::chrono::steady_clock::now() - began;
        copied += benchmarks::stop_counting_here();
        if (!answer) {
            state.SkipWithError(answer.error().text.c_str());
            break;
        }
        upload_ms += std::chrono::duration<double, std::milli>(took).count();
    }
    state.counters["upload_ms"] = benchmark::Counter(upload_ms, benchmark::Counter::kAvgIterations);
    state.counters["ogg_copies"] =
        benchmark::Counter(double(copied) / double(ogg_size_360s), benchmark::Counter::kAvgIterations);
    state.counters["ogg_MB"] = double(ogg_size_360s) / 1e6;
    service.stop();
}
BENCHMARK(BM_UploadRecording360s)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovi::api

int main(int argc, char** argv)
{
    tovi::benchmarks::count_libcurl_allocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
