#include "os/sim/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace tovi::sim {
namespace {

constexpr auto device_removed_text = "The audio device was removed";

// The bytes a device of `format` would deliver for these float samples.
std::vector<std::byte> encode_samples(std::span<float const> samples, SampleFormat format)
{
    std::vector<std::byte> out(samples.size() * sample_format_bytes(format));
    auto store = [&]<class T>(T, auto convert) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            T const value = convert(static_cast<double>(std::clamp(samples[i], -1.0f, 1.0f)));
            std::memcpy(out.data() + i * sizeof(T), &value, sizeof(T));
        }
    };
    auto signed_int = [](double max) { return [max](double v) { return std::llround(v * max); }; };
    auto unsigned_int = [](double max) {
        return [max](double v) { return static_cast<unsigned long long>(std::llround((v + 1) / 2 * max)); };
    };
    switch (format) {
    case SampleFormat::I8: store(std::int8_t{}, signed_int(127)); break;
    case SampleFormat::I16: store(std::int16_t{}, signed_int(32767)); break;
    case SampleFormat::I32: store(std::int32_t{}, signed_int(2147483647.0)); break;
    case SampleFormat::I64:
        store(std::int64_t{}, [](double v) { return static_cast<std::int64_t>(v * 9.2233720368547e18); });
        break;
    case SampleFormat::U8: store(std::uint8_t{}, unsigned_int(255)); break;
    case SampleFormat::U16: store(std::uint16_t{}, unsigned_int(65535)); break;
    case SampleFormat::U32: store(std::uint32_t{}, unsigned_int(4294967295.0)); break;
    case SampleFormat::U64:
        store(std::uint64_t{}, [](double v) { return static_cast<std::uint64_t>((v + 1) / 2 * 1.8446744073709e19); });
        break;
    case SampleFormat::F32: store(float{}, [](double v) { return static_cast<float>(v); }); break;
    case SampleFormat::F64: store(double{}, [](double v) { return v; }); break;
    }
    return out;
}

std::uint32_t le(std::vector<char> const& b, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
    return value;
}

}  // namespace

class InputStream final : public os::InputStream {
public:
    InputStream(std::shared_ptr<InputDevice> device, InputConfig config, InputDataCallback on_data,
                StreamErrorCallback on_error)
        : m_device(std::move(device)), m_config(config), m_on_data(std::move(on_data)), m_on_error(std::move(on_error))
    {
    }
    ~InputStream() override
    {
        m_device->wait_while_silent();
        stop_pacer();
        m_device->forget(this);
    }

    std::expected<void, tovi::Error> play() override
    {
        m_device->wait_while_silent();
        std::optional<Pacing> pacing;
        std::size_t frames_at_play = 0;
        {
            std::lock_guard lock(m_device->m_mutex);
            if (auto failure = std::exchange(m_device->m_play_failure, std::nullopt))
                return std::unexpected(*failure);
            if (m_device->removed())
                return std::unexpected(tovi::Error(device_removed_text));
            pacing = m_device->m_pacing;
            frames_at_play = m_device->m_frames_at_play;
        }
        if (m_running.exchange(true))
            return {};
        if (frames_at_play > 0)
            deliver(frames_at_play);
        if (pacing)
            m_pacer = std::thread([this, pacing = *pacing] { pace(pacing); });
        return {};
    }

    std::expected<void, tovi::Error> pause() override
    {
        m_device->wait_while_silent();
        {
            std::lock_guard lock(m_device->m_mutex);
            if (auto failure = std::exchange(m_device->m_pause_failure, std::nullopt))
                return std::unexpected(*failure);
        }
        stop_pacer();
        return {};
    }

    bool running() const { return m_running.load(); }

    void deliver(std::size_t frames)
    {
        std::lock_guard delivering(m_delivery);
        if (!m_running.load() || m_failed)
            return;
        std::vector<float> samples(frames * m_config.channels, 0.0f);
        std::optional<tovi::Error> failure;
        {
            std::lock_guard lock(m_device->m_mutex);
            auto const& source = m_device->m_source;
            auto const begin = std::min(m_position, source.size());
            auto const end = std::min(begin + samples.size(), source.size());
            std::copy(source.begin() + static_cast<long>(begin), source.begin() + static_cast<long>(end),
                      samples.begin());
            m_position += samples.size();
            if (auto& pending = m_device->m_stream_failure) {
                if (pending->first <= frames) {
                    samples.resize(pending->first * m_config.channels);
                    failure = pending->second;
                    pending.reset();
                } else {
                    pending->first -= frames;
                }
            }
        }
        if (!samples.empty()) {
            auto const bytes = encode_samples(samples, m_config.format);
            m_on_data(InputBuffer{m_config.format, bytes.data(), samples.size()});
        }
        if (failure)
            fail(*failure);
    }

    void fail(tovi::Error const& error)
    {
        m_failed = true;
        if (m_on_error)
            m_on_error(error);
    }

private:
    void pace(Pacing pacing)
    {
        auto const frames = static_cast<std::size_t>(m_config.sample_rate * pacing.period.count() / 1000);
        auto const step = std::chrono::duration_cast<tovi::Clock::Duration>(pacing.period / pacing.speed);
        auto next = pacing.clock->steady_now();
        std::unique_lock lock(m_pacer_mutex);
        for (;;) {
            next += step;
            if (pacing.clock->wait_until(m_pacer_wake, lock, next, [this] { return m_stop_pacer; }))
                return;
            lock.unlock();
            deliver(frames);
            lock.lock();
        }
    }

    void stop_pacer()
    {
        {
            std::lock_guard lock(m_pacer_mutex);
            m_stop_pacer = true;
        }
        m_pacer_wake.notify_all();
        if (m_pacer.joinable() && m_pacer.get_id() != std::this_thread::get_id())
            m_pacer.join();
        std::lock_guard delivering(m_delivery);  // a delivery in progress on another thread finishes first
        m_running = false;
        std::lock_guard lock(m_pacer_mutex);
        m_stop_pacer = false;
    }

    std::shared_ptr<InputDevice> m_device;
    InputConfig m_config;
    InputDataCallback m_on_data;
    StreamErrorCallback m_on_error;
    std::atomic<bool> m_running{false};
    std::mutex m_delivery;
    std::size_t m_position = 0;
    std::atomic<bool> m_failed{false};
    std::thread m_pacer;
    std::mutex m_pacer_mutex;
    std::condition_variable m_pacer_wake;
    bool m_stop_pacer = false;
};

InputDevice::InputDevice(InputDeviceSpec blueprint) : m_spec(std::move(blueprint)) {}
InputDevice::~InputDevice() = default;

std::expected<std::string, tovi::Error> InputDevice::name() const
{
    if (!m_spec.name_readable)
        return std::unexpected(tovi::Error("The device name cannot be read"));
    return m_spec.name;
}

std::expected<InputConfig, tovi::Error> InputDevice::default_input_config() const
{
    if (removed())
        return std::unexpected(tovi::Error(device_removed_text));
    return m_spec.default_config;
}

std::expected<std::vector<SupportedInputRange>, tovi::Error> InputDevice::supported_input_configs() const
{
    if (removed())
        return std::unexpected(tovi::Error(device_removed_text));
    return m_spec.supported;
}

std::expected<std::unique_ptr<os::InputStream>, tovi::Error>
InputDevice::build_input_stream(InputConfig const& config, InputDataCallback on_data, StreamErrorCallback on_error)
{
    wait_while_silent();
    std::lock_guard lock(m_mutex);
    m_attempts.push_back(config);
    if (removed())
        return std::unexpected(tovi::Error(device_removed_text));
    if (m_build_rule)
        if (auto failure = m_build_rule(config))
            return std::unexpected(*failure);
    auto stream = std::make_unique<InputStream>(shared_from_this(), config, std::move(on_data), std::move(on_error));
    m_streams.push_back(stream.get());
    return stream;
}

void InputDevice::set_source(std::vector<float> samples)
{
    std::lock_guard lock(m_mutex);
    m_source = std::move(samples);
}

std::expected<void, tovi::Error> InputDevice::set_source_wav(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // The 44-byte header of a 16-bit PCM file, as espeak-ng and our own writer produce it.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        auto const size = le(bytes, at + 4, 4);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            std::vector<float> samples;
            for (std::size_t i = at + 8; i + 1 < std::min<std::size_t>(bytes.size(), at + 8 + size); i += 2)
                samples.push_back(static_cast<float>(static_cast<std::int16_t>(le(bytes, i, 2))) / 32767.0f);
            set_source(std::move(samples));
            return {};
        }
        at += 8 + size + (size & 1);
    }
    return std::unexpected(tovi::Error("Not a 16-bit PCM WAV file: " + file.string()));
}

void InputDevice::set_pacing(std::optional<Pacing> pacing)
{
    std::lock_guard lock(m_mutex);
    m_pacing = pacing;
}

void InputDevice::fail_builds(std::function<std::optional<tovi::Error>(InputConfig const&)> rule)
{
    std::lock_guard lock(m_mutex);
    m_build_rule = std::move(rule);
}

void InputDevice::deliver_at_play(std::size_t frames)
{
    std::lock_guard lock(m_mutex);
    m_frames_at_play = frames;
}

void InputDevice::stop_answering()
{
    std::lock_guard lock(m_silence_mutex);
    m_silent = true;
}

void InputDevice::answer_again()
{
    std::lock_guard lock(m_silence_mutex);
    m_silent = false;
    m_silence_changed.notify_all();
}

bool InputDevice::await_stuck_call(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_silence_mutex);
    return m_silence_changed.wait_for(lock, limit, [&] { return m_stuck_calls > 0; });
}

void InputDevice::wait_while_silent()
{
    std::unique_lock lock(m_silence_mutex);
    if (!m_silent)
        return;
    ++m_stuck_calls;
    m_silence_changed.notify_all();
    m_silence_changed.wait(lock, [&] { return !m_silent; });
    --m_stuck_calls;
}

void InputDevice::fail_next_play(tovi::Error error)
{
    std::lock_guard lock(m_mutex);
    m_play_failure = std::move(error);
}

void InputDevice::fail_next_pause(tovi::Error error)
{
    std::lock_guard lock(m_mutex);
    m_pause_failure = std::move(error);
}

void InputDevice::fail_stream_after(std::size_t frames, tovi::Error error)
{
    std::lock_guard lock(m_mutex);
    m_stream_failure.emplace(frames, std::move(error));
}

void InputDevice::deliver(std::size_t frames)
{
    std::lock_guard delivering(m_delivering);
    std::vector<InputStream*> streams;
    {
        std::lock_guard lock(m_mutex);
        streams = m_streams;
    }
    for (auto* stream : streams) {
        // Buffers of 10 ms at 48 kHz, like the engine's default period.
        for (std::size_t done = 0; done < frames; done += 480)
            stream->deliver(std::min<std::size_t>(480, frames - done));
    }
}

std::vector<InputConfig> InputDevice::build_attempts() const
{
    std::lock_guard lock(m_mutex);
    return m_attempts;
}

std::size_t InputDevice::open_streams() const
{
    std::lock_guard lock(m_mutex);
    return m_streams.size();
}

std::size_t InputDevice::running_streams() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::ranges::count_if(m_streams, [](auto* s) { return s->running(); }));
}

void InputDevice::remove()
{
    m_removed = true;
    std::lock_guard delivering(m_delivering);
    std::vector<InputStream*> streams;
    {
        std::lock_guard lock(m_mutex);
        streams = m_streams;
    }
    for (auto* stream : streams)
        stream->fail(tovi::Error(device_removed_text));
}

void InputDevice::forget(InputStream* stream)
{
    std::lock_guard delivering(m_delivering);
    std::lock_guard lock(m_mutex);
    std::erase(m_streams, stream);
}

class OutputStream final : public os::OutputStream {
public:
    OutputStream(AudioEngine& engine, std::uint32_t rate, std::uint16_t channels)
        : m_engine(engine), m_rate(rate), m_channels(channels)
    {
    }
    std::expected<void, tovi::Error> play_to_end(std::span<std::int16_t const> samples) override
    {
        std::lock_guard lock(m_engine.m_mutex);
        m_engine.m_played.push_back({m_rate, m_channels, {samples.begin(), samples.end()}});
        return {};
    }

private:
    AudioEngine& m_engine;
    std::uint32_t m_rate;
    std::uint16_t m_channels;
};

std::shared_ptr<os::InputDevice> AudioEngine::default_input_device()
{
    std::lock_guard lock(m_mutex);
    return m_default;
}

std::expected<std::vector<std::shared_ptr<os::InputDevice>>, tovi::Error> AudioEngine::input_devices()
{
    std::lock_guard lock(m_mutex);
    if (m_enumeration_failure)
        return std::unexpected(*m_enumeration_failure);
    return std::vector<std::shared_ptr<os::InputDevice>>(m_devices.begin(), m_devices.end());
}

std::expected<std::unique_ptr<os::OutputStream>, tovi::Error>
AudioEngine::open_default_output(std::uint32_t sample_rate, std::uint16_t channels)
{
    std::lock_guard lock(m_mutex);
    if (m_output_failure)
        return std::unexpected(*m_output_failure);
    return std::make_unique<OutputStream>(*this, sample_rate, channels);
}

bool AudioEngine::watch_input_devices(std::function<void()> changed)
{
    std::lock_guard lock(m_mutex);
    m_on_change = std::move(changed);
    return m_reports_changes;
}

void AudioEngine::report_device_changes(bool on)
{
    std::lock_guard lock(m_mutex);
    m_reports_changes = on;
}

// Called without the engine's lock, as a real engine's notification thread would.
void AudioEngine::report_change()
{
    std::function<void()> changed;
    {
        std::lock_guard lock(m_mutex);
        if (m_reports_changes)
            changed = m_on_change;
    }
    if (changed)
        changed();
}

std::shared_ptr<InputDevice> AudioEngine::add_input_device(InputDeviceSpec blueprint)
{
    auto device = std::make_shared<InputDevice>(std::move(blueprint));
    {
        std::lock_guard lock(m_mutex);
        m_devices.push_back(device);
        if (!m_default)
            m_default = device;
    }
    report_change();
    return device;
}

void AudioEngine::set_default_input(std::shared_ptr<InputDevice> device)
{
    {
        std::lock_guard lock(m_mutex);
        m_default = std::move(device);
    }
    report_change();
}

void AudioEngine::remove_input_device(std::shared_ptr<InputDevice> const& device)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_devices, device);
        if (m_default == device)
            m_default = m_devices.empty() ? nullptr : m_devices.front();
    }
    device->remove();
    report_change();
}

void AudioEngine::fail_enumeration(std::optional<tovi::Error> error)
{
    std::lock_guard lock(m_mutex);
    m_enumeration_failure = std::move(error);
}

void AudioEngine::fail_output(std::optional<tovi::Error> error)
{
    std::lock_guard lock(m_mutex);
    m_output_failure = std::move(error);
}

std::vector<PlayedSound> AudioEngine::played() const
{
    std::lock_guard lock(m_mutex);
    return m_played;
}

}  // namespace tovi::sim
