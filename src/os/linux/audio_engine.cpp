#include "os/linux/audio_engine.h"

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <optional>
#include <vector>

namespace tovi::os::lnx {
namespace {

using tovi::Error;

struct SourceInfo {
    std::string name;         // the server's key, used to open streams
    std::string description;  // what a person reads; the device's name here
    pa_sample_spec sample_spec{};
};

std::optional<pa_sample_format_t> pulse_format(SampleFormat format)
{
    switch (format) {
    case SampleFormat::U8: return PA_SAMPLE_U8;
    case SampleFormat::I16: return PA_SAMPLE_S16LE;
    case SampleFormat::I32: return PA_SAMPLE_S32LE;
    case SampleFormat::F32: return PA_SAMPLE_FLOAT32LE;
    default: return std::nullopt;  // the server has no 8-bit signed, 64-bit or float64 samples
    }
}

SampleFormat engine_format(pa_sample_format_t format)
{
    switch (format) {
    case PA_SAMPLE_U8: return SampleFormat::U8;
    case PA_SAMPLE_S16LE: return SampleFormat::I16;
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24LE: return SampleFormat::I32;  // the server converts 24-bit to what we ask for
    default: return SampleFormat::F32;
    }
}

void signal_loop(void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

struct LoopAndValue {
    pa_threaded_mainloop* loop;
    void* value;
};

std::expected<std::string, Error> default_source_name(PulseConnection& connection)
{
    std::string name;
    auto done = connection.with_context([&](pa_threaded_mainloop* loop, pa_context* context) {
        LoopAndValue ctx{loop, &name};
        PulseConnection::finish(loop, pa_context_get_server_info(
                                          context,
                                          [](pa_context*, pa_server_info const* info, void* user) {
                                              auto* c = static_cast<LoopAndValue*>(user);
                                              if (info && info->default_source_name)
                                                  *static_cast<std::string*>(c->value) = info->default_source_name;
                                              signal_loop(c->loop);
                                          },
                                          &ctx));
    });
    if (!done)
        return std::unexpected(done.error());
    return name;
}

std::expected<std::vector<SourceInfo>, Error> list_sources(PulseConnection& connection)
{
    std::vector<SourceInfo> sources;
    auto done = connection.with_context([&](pa_threaded_mainloop* loop, pa_context* context) {
        LoopAndValue ctx{loop, &sources};
        PulseConnection::finish(
            loop, pa_context_get_source_info_list(
                      context,
                      [](pa_context*, pa_source_info const* info, int eol, void* user) {
                          auto* c = static_cast<LoopAndValue*>(user);
                          if (eol == 0 && info && info->monitor_of_sink == PA_INVALID_INDEX)
                              static_cast<std::vector<SourceInfo>*>(c->value)->push_back(
                                  {info->name, info->description ? info->description : info->name, info->sample_spec});
                          if (eol != 0)
                              signal_loop(c->loop);
                      },
                      &ctx));
    });
    if (!done)
        return std::unexpected(done.error());
    return sources;
}

class PulseInputStream final : public os::InputStream {
public:
    PulseInputStream(std::shared_ptr<PulseConnection> connection, SampleFormat format, InputDataCallback on_data,
                     StreamErrorCallback on_error)
        : m_connection(std::move(connection)), m_format(format), m_on_data(std::move(on_data)),
          m_on_error(std::move(on_error))
    {
    }

    ~PulseInputStream() override
    {
        (void)m_connection->with_context([&](pa_threaded_mainloop*, pa_context*) { release(); });
    }

    std::expected<void, Error> open(pa_sample_spec const& sample_spec, std::string const& source)
    {
        std::expected<void, Error> result;
        auto done = m_connection->with_context([&](pa_threaded_mainloop* loop, pa_context* context) {
            m_loop = loop;
            m_stream = pa_stream_new(context, "Tovi capture", &sample_spec, nullptr);
            if (!m_stream) {
                result = std::unexpected(PulseConnection::last_error(context));
                return;
            }
            pa_stream_set_state_callback(m_stream, &PulseInputStream::on_state, this);
            pa_stream_set_read_callback(m_stream, &PulseInputStream::on_read, this);
            pa_buffer_attr attr{};
            attr.maxlength = static_cast<std::uint32_t>(-1);
            attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(10'000, &sample_spec));  // 10 ms buffers
            auto const flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
            if (pa_stream_connect_record(m_stream, source.c_str(), &attr, flags) < 0) {
                result = std::unexpected(PulseConnection::last_error(context));
                release();
                return;
            }
            for (;;) {
                auto const state = pa_stream_get_state(m_stream);
                if (state == PA_STREAM_READY)
                    break;
                if (!PA_STREAM_IS_GOOD(state)) {
                    result = std::unexpected(PulseConnection::last_error(context));
                    release();
                    return;
                }
                pa_threaded_mainloop_wait(loop);
            }
            m_ready = true;
        });
        if (!done)
            return std::unexpected(done.error());
        return result;
    }

    std::expected<void, Error> play() override { return cork(false); }
    std::expected<void, Error> pause() override { return cork(true); }

private:
    std::expected<void, Error> cork(bool corked)
    {
        std::expected<void, Error> result;
        auto done = m_connection->with_context([&](pa_threaded_mainloop* loop, pa_context* context) {
            if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY) {
                result = std::unexpected(Error("The capture stream is no longer connected"));
                return;
            }
            struct Outcome {
                pa_threaded_mainloop* loop;
                int success = 0;
            } outcome{loop};
            PulseConnection::finish(loop, pa_stream_cork(
                                              m_stream, corked ? 1 : 0,
                                              [](pa_stream*, int success, void* user) {
                                                  auto* o = static_cast<Outcome*>(user);
                                                  o->success = success;
                                                  signal_loop(o->loop);
                                              },
                                              &outcome));
            if (!outcome.success)
                result = std::unexpected(PulseConnection::last_error(context));
        });
        if (!done)
            return std::unexpected(done.error());
        return result;
    }

    void release()
    {
        if (!m_stream)
            return;
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }

    // Both run on the main loop's thread with the loop locked.
    static void on_state(pa_stream* stream, void* user)
    {
        auto* self = static_cast<PulseInputStream*>(user);
        auto const state = pa_stream_get_state(stream);
        if (self->m_ready && state == PA_STREAM_FAILED && self->m_on_error)
            self->m_on_error(PulseConnection::last_error(pa_stream_get_context(stream)));
        pa_threaded_mainloop_signal(self->m_loop, 0);
    }
    static void on_read(pa_stream* stream, std::size_t, void* user)
    {
        auto* self = static_cast<PulseInputStream*>(user);
        void const* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            if (data)  // null data is a hole in the stream: nothing to hand on
                self->m_on_data(InputBuffer{self->m_format, data, bytes / sample_format_bytes(self->m_format)});
            pa_stream_drop(stream);
        }
    }

    std::shared_ptr<PulseConnection> m_connection;
    SampleFormat m_format;
    InputDataCallback m_on_data;
    StreamErrorCallback m_on_error;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_ready = false;
};

class PulseSource final : public os::InputDevice {
public:
    PulseSource(std::shared_ptr<PulseConnection> connection, SourceInfo info)
        : m_connection(std::move(connection)), m_info(std::move(info))
    {
    }

    std::expected<std::string, Error> name() const override { return m_info.description; }

    std::expected<InputConfig, Error> default_input_config() const override
    {
        return InputConfig{m_info.sample_spec.rate, m_info.sample_spec.channels,
                           engine_format(m_info.sample_spec.format)};
    }

    // The server converts between any rate, channel count and these formats.
    std::expected<std::vector<SupportedInputRange>, Error> supported_input_configs() const override
    {
        std::vector<SupportedInputRange> ranges;
        for (auto format : {SampleFormat::F32, SampleFormat::I32, SampleFormat::I16, SampleFormat::U8})
            ranges.push_back({8000, 192000, m_info.sample_spec.channels, format});
        return ranges;
    }

    std::expected<std::unique_ptr<os::InputStream>, Error>
    build_input_stream(InputConfig const& config, InputDataCallback on_data, StreamErrorCallback on_error) override
    {
        auto const format = pulse_format(config.format);
        if (!format)
            return std::unexpected(
                Error(std::string("Sample format not supported by the server: ") + sample_format_name(config.format)));
        pa_sample_spec const sample_spec{*format, config.sample_rate, static_cast<std::uint8_t>(config.channels)};
        if (!pa_sample_spec_valid(&sample_spec))
            return std::unexpected(Error("Invalid sample format"));
        auto stream =
            std::make_unique<PulseInputStream>(m_connection, config.format, std::move(on_data), std::move(on_error));
        if (auto opened = stream->open(sample_spec, m_info.name); !opened)
            return std::unexpected(opened.error());
        return stream;
    }

private:
    std::shared_ptr<PulseConnection> m_connection;
    SourceInfo m_info;
};

// Playback has its own blocking connection: it runs on a playback thread and waits for the end.
class PulseOutput final : public os::OutputStream {
public:
    explicit PulseOutput(pa_simple* simple) : m_simple(simple) {}
    ~PulseOutput() override { pa_simple_free(m_simple); }

    std::expected<void, Error> play_to_end(std::span<std::int16_t const> samples) override
    {
        int error = 0;
        if (pa_simple_write(m_simple, samples.data(), samples.size_bytes(), &error) < 0 ||
            pa_simple_drain(m_simple, &error) < 0)
            return std::unexpected(Error(pa_strerror(error)));
        return {};
    }

private:
    pa_simple* m_simple;
};

}  // namespace

PulseConnection::PulseConnection(std::string client_name) : m_client_name(std::move(client_name)) {}

PulseConnection::~PulseConnection()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::finish(pa_threaded_mainloop* loop, pa_operation* operation)
{
    if (!operation)
        return;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop);
    pa_operation_unref(operation);
}

Error PulseConnection::last_error(pa_context* context) { return Error(pa_strerror(pa_context_errno(context))); }

std::expected<void, Error> PulseConnection::connect_locked()
{
    if (!m_loop) {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0)
            return std::unexpected(Error("Failed to start the PulseAudio main loop"));
    }
    pa_threaded_mainloop_lock(m_loop);
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        pa_threaded_mainloop_unlock(m_loop);
        return {};
    }
    if (m_context) {  // the server went away: start over
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), m_client_name.c_str());
    pa_context_set_state_callback(
        m_context, [](pa_context*, void* loop) { signal_loop(loop); }, m_loop);
    std::expected<void, Error> result;
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        result = std::unexpected(last_error(m_context));
    } else {
        for (;;) {
            auto const state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                result = std::unexpected(last_error(m_context));
                break;
            }
            pa_threaded_mainloop_wait(m_loop);
        }
    }
    if (result) {
        pa_context_set_subscribe_callback(
            m_context,
            [](pa_context*, pa_subscription_event_type_t, std::uint32_t, void* connection) {
                static_cast<PulseConnection*>(connection)->report_change();
            },
            this);
        if (auto* subscribing = pa_context_subscribe(
                m_context,
                static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER), nullptr,
                nullptr))
            pa_operation_unref(subscribing);
    }
    pa_threaded_mainloop_unlock(m_loop);
    return result;
}

void PulseConnection::watch(std::function<void()> changed)
{
    std::lock_guard lock(m_watch_mutex);
    m_on_change = std::move(changed);
}

void PulseConnection::report_change()
{
    std::lock_guard lock(m_watch_mutex);
    if (m_on_change)
        m_on_change();
}

std::expected<void, Error>
PulseConnection::with_context(std::function<void(pa_threaded_mainloop*, pa_context*)> const& body)
{
    {
        std::lock_guard connecting(m_connecting);
        if (auto connected = connect_locked(); !connected)
            return connected;
    }
    pa_threaded_mainloop_lock(m_loop);
    body(m_loop, m_context);
    pa_threaded_mainloop_unlock(m_loop);
    return {};
}

AudioEngine::AudioEngine(std::string client_name)
    : m_client_name(client_name), m_connection(std::make_shared<PulseConnection>(std::move(client_name)))
{
}

std::shared_ptr<os::InputDevice> AudioEngine::default_input_device()
{
    auto const name = default_source_name(*m_connection);
    auto const sources = list_sources(*m_connection);
    if (!name || !sources)
        return nullptr;
    for (auto const& source : *sources)
        if (source.name == *name)
            return std::make_shared<PulseSource>(m_connection, source);
    return nullptr;  // the default source is a monitor, or there is none
}

bool AudioEngine::watch_input_devices(std::function<void()> changed)
{
    bool const watching = static_cast<bool>(changed);
    m_connection->watch(std::move(changed));
    // Connecting subscribes to the server's reports: without a server there are none to be had.
    return watching && m_connection->with_context([](pa_threaded_mainloop*, pa_context*) {}).has_value();
}

std::expected<std::vector<std::shared_ptr<os::InputDevice>>, Error> AudioEngine::input_devices()
{
    auto const sources = list_sources(*m_connection);
    if (!sources)
        return std::unexpected(sources.error());
    std::vector<std::shared_ptr<os::InputDevice>> devices;
    for (auto const& source : *sources)
        devices.push_back(std::make_shared<PulseSource>(m_connection, source));
    return devices;
}

std::expected<std::unique_ptr<os::OutputStream>, Error> AudioEngine::open_default_output(std::uint32_t sample_rate,
                                                                                         std::uint16_t channels)
{
    pa_sample_spec const sample_spec{PA_SAMPLE_S16LE, sample_rate, static_cast<std::uint8_t>(channels)};
    if (!pa_sample_spec_valid(&sample_spec))
        return std::unexpected(Error("Invalid sample format"));
    int error = 0;
    auto* simple = pa_simple_new(nullptr, m_client_name.c_str(), PA_STREAM_PLAYBACK, nullptr, "Playback", &sample_spec,
                                 nullptr, nullptr, &error);
    if (!simple)
        return std::unexpected(Error(pa_strerror(error)));
    return std::make_unique<PulseOutput>(simple);
}

}  // namespace tovi::os::lnx
