#include "audio/mic_test.h"

#include "audio/capture.h"
#include "audio/input_config.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovi::audio {
namespace {

// Whether the test's stream opened, for the caller waiting on its start.
struct MicTestSignal {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::expected<void, std::string>> started;
};

void signal(MicTestSignal& s, auto&& change)
{
    {
        std::lock_guard lock(s.mutex);
        change(s);
    }
    s.changed.notify_all();
}

struct Meter {
    explicit Meter(Clock& clock_) : clock(clock_), last_emission(clock_.steady_now()) {}
    Clock& clock;
    Guarded<Clock::SteadyTime> last_emission;
};

void on_mic_test_data(std::span<float const> samples, Meter& meter, EventEmitter const& emitter)
{
    auto last = meter.last_emission.lock();
    if (!last)
        return;
    auto const now = meter.clock.steady_now();
    if (!level_due(**last, now))
        return;
    emitter("mic-level", json_number(input_level(samples)));
    **last = now;
}

std::expected<std::unique_ptr<os::InputStream>, std::string>
open_mic_test_stream(os::AudioEngine& engine, EventEmitter const& emitter, Clock& clock)
{
    auto device = engine.default_input_device();
    if (!device)
        return std::unexpected(std::string("No input device found"));
    auto const config = device->default_input_config();
    if (!config)
        return std::unexpected(config.error().text());
    auto meter = std::make_shared<Meter>(clock);
    // NOTE: every sample format the recorder accepts is accepted here too, not only I16, I32 and F32.
    auto on_data = [meter, emitter](os::InputBuffer const& buffer) {
        with_f32(buffer,
                 [&](std::span<float const> samples, std::string_view) { on_mic_test_data(samples, *meter, emitter); });
    };
    auto on_error = [](Error const& error) { debug_log(fmt::format("[MicTest] Stream error: {}", error.text())); };
    auto stream = device->build_input_stream(*config, std::move(on_data), std::move(on_error));
    if (!stream)
        return std::unexpected(stream.error().text());
    if (auto played = (*stream)->play(); !played)
        return std::unexpected(played.error().text());
    return std::move(*stream);
}

void mic_test_thread_main(os::AudioEngine& engine, EventEmitter emitter, Clock& clock, std::shared_ptr<MicTestSignal> s,
                          StopSignal const& stop)
{
    auto stream = open_mic_test_stream(engine, emitter, clock);
    if (!stream) {
        debug_log(fmt::format("[MicTest] Failed to start stream: {}", stream.error()));
        signal(*s, [&](MicTestSignal& state) { state.started = std::unexpected(stream.error()); });
        return;
    }
    signal(*s, [](MicTestSignal& state) { state.started = std::expected<void, std::string>{}; });
    stop.wait();
    stream->reset();  // capture stops here
}

}  // namespace

MicTestStop::~MicTestStop()
{
    if (m_signal)
        send();
}

void MicTestStop::send() { m_signal->request_stop(); }

std::expected<void, std::string> start_mic_test(MicTestSlot& slot, BackgroundThreads& threads, os::AudioEngine& engine,
                                                EventEmitter emitter, Clock& clock)
{
    auto stored = slot.lock();
    if (!stored)
        return std::unexpected(std::string(poisoned_lock_text));
    if (**stored)
        return {};
    auto s = std::make_shared<MicTestSignal>();
    // The thread's own stop signal is the test's stop: a stop and the exit end it alike.
    auto test_stop = threads.start([&engine, &clock, emitter = std::move(emitter), s](StopSignal const& stop) {
        try {
            mic_test_thread_main(engine, emitter, clock, s, stop);
        } catch (std::exception const& e) {
            debug_log(fmt::format("[MicTest] Failed to start stream: {}", e.what()));
            signal(*s, [&](MicTestSignal& state) {
                if (!state.started)
                    state.started = std::unexpected(std::string(e.what()));
            });
        }
    });
    std::unique_lock lock(s->mutex);
    clock.wait_until(s->changed, lock, clock.steady_now() + mic_test_start_limit,
                     [&] { return s->started.has_value(); });
    auto const outcome = s->started;
    lock.unlock();
    if (outcome && !*outcome)
        return std::unexpected(outcome->error());
    **stored = MicTestStop(std::move(test_stop));
    return {};
}

std::expected<void, std::string> stop_mic_test(MicTestSlot& slot)
{
    auto stored = slot.lock();
    if (!stored)
        return std::unexpected(std::string(poisoned_lock_text));
    if (auto stop = std::exchange(**stored, std::nullopt))
        stop->send();
    return {};
}

}  // namespace tovi::audio
