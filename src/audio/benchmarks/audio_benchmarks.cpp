// Encoding and stopping costs of the recorder. Run: build/src/audio/audio_benchmarks 2>/dev/null
// (the debug log goes to the standard error stream).
//   encode x real time   streaming Opus encoding (resampling included), one core
//   stop latency         Recorder::stop after 1 s and 360 s, beyond its fixed 50 ms tail wait
//   360 s memory         peak resident size, the recording's buffers and the Ogg page overhead

#include "audio/opus_encoder.h"
#include "audio/recorder.h"
#include "os/sim/audio_engine.h"

#include <benchmark/benchmark.h>
#include <opus/opus.h>
#include <sys/resource.h>

#include <cmath>
#include <numbers>
#include <random>

namespace tovi::audio {
namespace {

using namespace std::chrono_literals;

// Voiced-speech-like input: a few harmonics of a wandering pitch plus breath noise.
std::vector<float> speech_like(std::uint32_t rate, std::uint16_t channels, double seconds)
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    auto const frames = static_cast<std::size_t>(rate * seconds);
    std::vector<float> samples(frames * channels);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double const t = double(i) / rate;
        phase += 2 * std::numbers::pi * (140 + 30 * std::sin(2 * std::numbers::pi * 0.7 * t)) / rate;
        float const envelope = 0.5f + 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 3 * t));
        float const voiced =
            0.2f * envelope *
            static_cast<float>(std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase));
        for (std::uint16_t c = 0; c < channels; ++c)
            samples[i * channels + c] = voiced + noise(random);
    }
    return samples;
}

void BM_EncodeThroughput(benchmark::State& state)
{
    auto const rate = static_cast<std::uint32_t>(state.range(0));
    auto const channels = static_cast<std::uint16_t>(state.range(1));
    constexpr double seconds = 20;
    auto const input = speech_like(rate, channels, seconds);
    std::size_t const chunk = rate / 100 * channels;  // 10 ms capture buffers
    for (auto _ : state) {
        auto encoder = std::move(*StreamingOpusEncoder::create(rate, channels, 32000));
        for (std::size_t offset = 0; offset < input.size(); offset += chunk)
            encoder.process(std::span(input).subspan(offset, std::min(chunk, input.size() - offset)));
        benchmark::DoNotOptimize(std::move(encoder).finalize());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeThroughput)
    ->Args({48000, 1})
    ->Args({44100, 2})
    ->Args({16000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// For comparison: libopus alone on the same input, no buffering, no resampling.
void BM_LibopusAlone(benchmark::State& state)
{
    constexpr double seconds = 20;
    auto const input = speech_like(48000, 1, seconds);
    std::vector<unsigned char> packet(4000);
    for (auto _ : state) {
        int error = 0;
        auto* encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
        opus_encoder_ctl(encoder, OPUS_SET_BITRATE(32000));
        opus_encoder_ctl(encoder, OPUS_SET_VBR(1));
        opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(5));
        for (std::size_t offset = 0; offset + 960 <= input.size(); offset += 960)
            benchmark::DoNotOptimize(opus_encode_float(encoder, input.data() + offset, 960, packet.data(), 4000));
        opus_encoder_destroy(encoder);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibopusAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

struct Recording {
    sim::AudioEngine engine;
    std::shared_ptr<sim::InputDevice> device =
        engine.add_input_device({"Bench", os::InputConfig{48000, 1, os::SampleFormat::F32}});
    Recorder recorder{engine};

    explicit Recording(double seconds)
    {
        device->set_source(speech_like(48000, 1, seconds));
        recorder.set_app_handle([](std::string_view, nlohmann::ordered_json) {});
        (void)recorder.start_with_bitrate(32000);
        device->deliver(static_cast<std::size_t>(48000 * seconds));  // as fast as the encoder goes
    }
};

void BM_StopLatency(benchmark::State& state)
{
    double const seconds = double(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Recording recording(seconds);
        state.ResumeTiming();
        auto const began = std::chrono::steady_clock::now();
        auto result = recording.recorder.stop();
        auto const took = std::chrono::steady_clock::now() - began;
        benchmark::DoNotOptimize(result);
        state.SetIterationTime(std::chrono::duration<double>(took - 50ms).count());
    }
}
BENCHMARK(BM_StopLatency)->Arg(1)->Arg(360)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Memory360s(benchmark::State& state)
{
    for (auto _ : state) {
        Recording recording(360);
        auto const result = recording.recorder.stop();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // The audio payload is the stream minus the two header pages and each page's header.
        std::size_t pages = 0;
        for (std::size_t at = 0; at + 4 <= result->ogg_data.size(); ++at)
            if (result->ogg_data[at] == 'O' && result->ogg_data[at + 1] == 'g' && result->ogg_data[at + 2] == 'g' &&
                result->ogg_data[at + 3] == 'S')
                ++pages;
        double const headers = 47 + 55;
        double const audio_pages = double(pages - 2);
        double const lacing = double(result->ogg_duration_ms / 20);  // one lacing value per packet of under 255 bytes
        double const overhead = audio_pages * 27 + lacing;
        double const payload = double(result->ogg_data.size()) - headers - overhead;
        state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
        // The recorder's own share: the raw samples it keeps for WAV and playback, and the Ogg stream.
        // The rest of the peak is this benchmark's 360 s source held by the simulated microphone.
        state.counters["recording_MB"] =
            double(result->samples.size() * sizeof(float) + result->ogg_data.size()) / (1024.0 * 1024.0);
        state.counters["ogg_kB"] = double(result->ogg_data.size()) / 1024.0;
        state.counters["ogg_overhead_pct"] = 100.0 * overhead / payload;
    }
}
BENCHMARK(BM_Memory360s)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovi::audio

BENCHMARK_MAIN();
