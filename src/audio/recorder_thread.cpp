// The recorder thread: owns the capture stream and the encoder's life cycle and serves the
// handle's commands strictly in order. The capture callback meets it only through CaptureShared.

#include "audio/recorder.h"
#include "audio/stream_setup.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi::audio {
namespace {

using namespace std::chrono_literals;
using Kind = RecorderError::Kind;

constexpr auto init_warmup = 1s;
constexpr auto reinit_warmup = 500ms;
// Buffers already on their way from the device when the user lets go still belong to the recording.
constexpr auto tail_wait = 50ms;

class RecorderThread {
public:
    RecorderThread(os::AudioEngine& engine, Clock& clock, std::shared_ptr<CaptureShared> shared)
        : m_engine(engine), m_clock(clock), m_shared(std::move(shared))
    {
    }

    // False once the thread is to end.
    bool handle(RecorderCommand command)
    {
        return std::visit([this](auto& c) { return serve(c); }, command);
    }

private:
    bool serve(command::Init& c);
    bool serve(command::Start& c);
    bool serve(command::Stop& c);
    bool serve(command::Reinit&);
    bool serve(command::Shutdown&);

    std::expected<void, RecorderError> start_recording(command::Start& c);
    std::expected<void, RecorderError> prepare_capture(command::Start& c);
    void abandon_capture();
    void discard_stale_audio();
    void adopt(StreamSetup setup);
    bool pause_or_drop();
    std::size_t drain_ring(std::deque<float>* into);
    double duration_ms(std::size_t samples) const { return double(samples) / m_sample_rate / m_channels * 1000.0; }
    std::int64_t micros_since(Clock::SteadyTime t0) const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(m_clock.steady_now() - t0).count();
    }

    os::AudioEngine& m_engine;
    Clock& m_clock;
    std::shared_ptr<CaptureShared> m_shared;
    std::unique_ptr<os::InputStream> m_stream;
    std::uint32_t m_sample_rate = 48000;
    std::uint16_t m_channels = 2;
    bool m_initialised = false;
};

void RecorderThread::adopt(StreamSetup setup)
{
    m_stream = std::move(setup.stream);
    m_sample_rate = setup.sample_rate;
    m_channels = setup.channels;
}

// A stream that cannot be paused is dropped, which closes the device; the next start sets up anew.
bool RecorderThread::pause_or_drop()
{
    auto paused = m_stream->pause();
    if (paused)
        return true;
    debug_log(
        fmt::format("[RecorderThread] WARNING: stream.pause() failed: {}, dropping stream", paused.error().text()));
    m_stream.reset();
    m_initialised = false;
    return false;
}

std::size_t RecorderThread::drain_ring(std::deque<float>* into)
{
    auto ring = m_shared->ring_buffer.lock();
    if (!ring)
        return 0;
    auto const count = (*ring)->size();
    if (into)
        *into = std::move(**ring);
    (*ring)->clear();
    return count;
}

bool RecorderThread::serve(command::Init& c)
{
    debug_log("[RecorderThread] Received Init command");
    if (m_initialised) {
        debug_log("[RecorderThread] Already initialized, skipping");
        c.reply.send({});
        return true;
    }
    debug_log("[RecorderThread] Initializing audio stream (pre-warming)...");
    auto built = init_audio_stream(m_engine, m_shared);
    if (!built) {
        debug_log(fmt::format("[RecorderThread] ERROR: Failed to init: {}", built.error().display()));
        m_initialised = false;
        c.reply.send(std::unexpected(built.error()));
        return true;
    }
    auto setup = std::move(*built);
    debug_log("[RecorderThread] Warming up WASAPI (play→1s→pause)...");
    auto const t0 = m_clock.steady_now();
    if (auto played = setup.stream->play(); !played) {
        debug_log(fmt::format("[RecorderThread] WARNING: warmup play() failed: {}", played.error().text()));
    } else {
        m_clock.sleep_for(init_warmup);
        if (auto paused = setup.stream->pause(); !paused)
            debug_log(fmt::format("[RecorderThread] WARNING: warmup pause() failed: {}", paused.error().text()));
        if (auto discarded = drain_ring(nullptr); discarded > 0)
            debug_log(fmt::format("[RecorderThread] Discarded {} warmup ring buffer samples", discarded));
    }
    auto const elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.steady_now() - t0).count();
    debug_log(fmt::format("[RecorderThread] WASAPI warmup complete in {}ms, sr={}, ch={}", elapsed_ms,
                          setup.sample_rate, setup.channels));
    adopt(std::move(setup));
    m_initialised = true;
    c.reply.send({});
    return true;
}

// Order matters for the first words: the encoder is made and the flag raised while the stream is
// still paused, so every buffer from its first one on lands in the recording, in order. (Starting
// the stream first threw away what arrived while the encoder was being made, and a buffer caught
// between draining the ring and raising the flag ended up at the end of the recording.)
std::expected<void, RecorderError> RecorderThread::start_recording(command::Start& c)
{
    auto const t0 = m_clock.steady_now();
    debug_log(fmt::format("[RecorderThread] Received Start command with bitrate={} bps", c.bitrate_bps));
    m_shared->callback_count.exchange(0);
    if (!m_initialised) {
        debug_log("[RecorderThread] Not initialized, doing full init first...");
        auto built = init_audio_stream(m_engine, m_shared);
        if (!built) {
            debug_log(fmt::format("[RecorderThread] ERROR: Failed to init: {}", built.error().display()));
            m_initialised = false;
            return std::unexpected(built.error());
        }
        adopt(std::move(*built));
    }
    m_initialised = true;
    if (auto prepared = prepare_capture(c); !prepared)
        return prepared;
    discard_stale_audio();
    m_shared->is_recording->exchange(true);
    if (auto played = m_stream->play(); !played) {
        debug_log(
            fmt::format("[RecorderThread] WARNING: stream.play() failed: {}, rebuilding...", played.error().text()));
        m_shared->is_recording->exchange(false);
        m_stream.reset();
        auto built = init_audio_stream(m_engine, m_shared);
        if (!built) {
            debug_log(fmt::format("[RecorderThread] ERROR: Failed to rebuild: {}", built.error().display()));
            m_initialised = false;
            abandon_capture();
            return std::unexpected(built.error());
        }
        adopt(std::move(*built));
        // The new stream may run at another rate or channel count than the encoder was made for.
        if (auto prepared = prepare_capture(c); !prepared)
            return prepared;
        discard_stale_audio();
        m_shared->is_recording->exchange(true);
        if (auto again = m_stream->play(); !again) {
            debug_log(fmt::format("[RecorderThread] ERROR: Rebuilt stream play() failed: {}", again.error().text()));
            m_shared->is_recording->exchange(false);
            m_initialised = false;
            abandon_capture();
            return std::unexpected(RecorderError(Kind::BuildStream, again.error().text()));
        }
        debug_log("[RecorderThread] Rebuilt stream play() OK");
    }
    debug_log(fmt::format("[RecorderThread] Recording started in {}us", micros_since(t0)));
    return {};
}

// An empty recording with its encoder, for the stream as it is now; nothing is started.
std::expected<void, RecorderError> RecorderThread::prepare_capture(command::Start& c)
{
    auto state = m_shared->state.lock();
    if (!state)
        return std::unexpected(RecorderError(Kind::Channel, std::string(poisoned_lock_text)));
    auto& capture = **state;
    capture.samples.clear();
    capture.app_handle = c.app_handle;
    capture.last_level_time = m_clock.steady_now();
    auto encoder = StreamingOpusEncoder::create(m_sample_rate, m_channels, c.bitrate_bps);
    if (!encoder) {
        capture.encoder.reset();
        return std::unexpected(RecorderError(Kind::OpusEncoder, encoder.error()));
    }
    capture.encoder = std::move(*encoder);
    return {};
}

void RecorderThread::abandon_capture()
{
    if (auto state = m_shared->state.lock()) {
        (*state)->samples.clear();
        (*state)->encoder.reset();
    }
}

// What the ring holds was heard before this recording was asked for.
void RecorderThread::discard_stale_audio()
{
    std::deque<float> stale;
    if (auto discarded = drain_ring(&stale); discarded > 0)
        debug_log(fmt::format("[RecorderThread] Discarding {} stale ring buffer samples ({:.0f}ms)", discarded,
                              duration_ms(discarded)));
}

bool RecorderThread::serve(command::Start& c)
{
    auto result = start_recording(c);
    bool const started = result.has_value();
    if (c.reply.send(std::move(result)) || !started)
        return true;
    // NOTE: the caller stopped waiting (its 5 s limit passed) and told the user the start failed.
    // A recording nobody knows about must not run on: undo it and close the microphone.
    debug_log("[RecorderThread] Start was answered too late, rolling the recording back");
    m_shared->is_recording->exchange(false);
    pause_or_drop();
    if (auto state = m_shared->state.lock()) {
        (*state)->samples.clear();
        (*state)->encoder.reset();
    }
    drain_ring(nullptr);
    return true;
}

bool RecorderThread::serve(command::Stop& c)
{
    debug_log("[RecorderThread] Received Stop command");
    m_shared->is_recording->exchange(false);
    debug_log(fmt::format("[RecorderThread] Waiting {}ms for tail audio...", tail_wait.count()));
    m_clock.sleep_for(tail_wait);
    if (m_stream) {
        debug_log("[RecorderThread] Pausing stream...");
        if (pause_or_drop())
            debug_log("[RecorderThread] Stream paused OK (mic icon should disappear)");
    }
    std::deque<float> tail;
    drain_ring(&tail);
    if (!tail.empty()) {
        debug_log(fmt::format("[RecorderThread] Appending {} tail samples ({:.0f}ms) to recording", tail.size(),
                              duration_ms(tail.size())));
        if (auto state = m_shared->state.lock()) {
            std::vector<float> const samples(tail.begin(), tail.end());
            (*state)->samples.insert((*state)->samples.end(), samples.begin(), samples.end());
            if ((*state)->encoder)
                (*state)->encoder->process(samples);
        }
    }
    debug_log(fmt::format("[RecorderThread] Total audio callbacks received: {}", m_shared->callback_count.load()));

    RecordingResult result;
    if (auto state = m_shared->state.lock()) {
        result.samples = std::exchange((*state)->samples, {});
        if (auto encoder = std::exchange((*state)->encoder, std::nullopt)) {
            auto finished = std::move(*encoder).finalize();
            result.ogg_data = std::move(finished.ogg_data);
            result.wav_size_estimate = 44 + 2 * finished.input_samples;
            result.pcm_duration_ms = finished.pcm_duration_ms;
            result.ogg_duration_ms = finished.ogg_duration_ms;
        }
    }
    result.sample_rate = m_sample_rate;
    result.channels = m_channels;
    float const seconds = m_sample_rate == 0 || m_channels == 0 ? 0.0f
                                                                : static_cast<float>(result.samples.size()) /
                                                                      static_cast<float>(m_sample_rate) / m_channels;
    float const ratio = result.ogg_data.empty()
                            ? 1.0f
                            : static_cast<float>(result.wav_size_estimate) / static_cast<float>(result.ogg_data.size());
    debug_log(fmt::format("[RecorderThread] Stopped: {} samples, {:.2f}s, OGG/Opus: {} bytes ({:.1f}x compression)",
                          result.samples.size(), seconds, result.ogg_data.size(), ratio));
    c.reply.send(std::move(result));
    return true;
}

bool RecorderThread::serve(command::Reinit&)
{
    if (m_shared->is_recording->load()) {
        debug_log("[RecorderThread] Reinit requested but recording in progress, skipping");
        return true;
    }
    debug_log("[RecorderThread] Reinit: dropping old stream, re-initializing...");
    m_stream.reset();
    auto built = init_audio_stream(m_engine, m_shared);
    if (!built) {
        debug_log(
            fmt::format("[RecorderThread] Reinit failed: {} — will retry on next Start", built.error().display()));
        m_initialised = false;
        return true;
    }
    auto setup = std::move(*built);
    debug_log("[RecorderThread] Reinit warmup (play→500ms→pause)...");
    if (auto played = setup.stream->play(); !played) {
        debug_log(fmt::format("[RecorderThread] Reinit warmup play() failed: {}", played.error().text()));
    } else {
        m_clock.sleep_for(reinit_warmup);
        drain_ring(nullptr);
        (void)setup.stream->pause();
    }
    adopt(std::move(setup));
    debug_log(fmt::format("[RecorderThread] Reinit complete (sr={}, ch={})", m_sample_rate, m_channels));
    m_initialised = true;
    return true;
}

bool RecorderThread::serve(command::Shutdown&)
{
    debug_log("[RecorderThread] Shutting down");
    m_shared->is_recording->exchange(false);
    m_stream.reset();
    // The recording's event handle holds the application, which owns this recorder: let it go.
    if (auto state = m_shared->state.lock())
        (*state)->app_handle = {};
    return false;
}

}  // namespace

void recorder_thread_main(os::AudioEngine& engine, Clock& clock, CommandQueue<RecorderCommand>& commands,
                          std::shared_ptr<CaptureShared> shared)
{
    debug_log("[RecorderThread] Started");
    RecorderThread thread(engine, clock, std::move(shared));
    for (;;) {
        try {
            if (!thread.handle(commands.receive()))
                break;
        } catch (std::exception const& e) {
            // Library exceptions (allocation) end only the command; its reply sender is gone, so the
            // waiting caller is released with a closed-channel error.
            debug_log(fmt::format("[RecorderThread] Command failed: {}", e.what()));
        }
    }
    commands.close();
}

}  // namespace tovi::audio
