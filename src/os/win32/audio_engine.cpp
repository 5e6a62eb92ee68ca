#include "os/win32/audio_engine.h"

#include "os/win32/com.h"
#include "os/win32/wide_text.h"

#include <windows.h>
// After windows.h, which they need.
#include <audioclient.h>
#include <ksmedia.h>
#include <mmdeviceapi.h>
#include <propsys.h>
#include <wrl/client.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace os::win32 {
namespace {

using Microsoft::WRL::ComPtr;
using namespace std::chrono_literals;

// 100-nanosecond units, as the audio client counts time.
constexpr REFERENCE_TIME capture_buffer = 2'000'000;  // 200 ms: room for a late capture thread
constexpr REFERENCE_TIME playback_buffer = 1'000'000;
// How often the capture thread drains the client: the shared engine's own period.
constexpr auto capture_poll = 10ms;

// Playback at a rate or format other than the engine's own, converted by the engine.
constexpr DWORD convert_flags = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;

// PKEY_Device_FriendlyName and the wave formats' sub-formats, spelt out: their headers define them
// only in a translation unit that asks for their storage, or in a library mingw-w64 lacks.
constexpr GUID pcm_sub_format{0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID float_sub_format{0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr PROPERTYKEY friendly_name_key{{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}},
                                        14};

template <class T>
using Result = std::expected<T, tovi::Error>;

Result<ComPtr<IMMDeviceEnumerator>> enumerator()
{
    ComPtr<IMMDeviceEnumerator> devices;
    HRESULT const result =
        CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(devices.GetAddressOf()));
    if (FAILED(result))
        return std::unexpected(com_error(result));
    return devices;
}

Result<ComPtr<IMMDevice>> device_by_id(std::wstring const& id)
{
    auto devices = enumerator();
    if (!devices)
        return std::unexpected(devices.error());
    ComPtr<IMMDevice> device;
    if (HRESULT const result = (*devices)->GetDevice(id.c_str(), device.GetAddressOf()); FAILED(result))
        return std::unexpected(com_error(result));
    return device;
}

Result<ComPtr<IAudioClient>> audio_client(IMMDevice* device)
{
    ComPtr<IAudioClient> client;
    HRESULT const result =
        device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(client.GetAddressOf()));
    if (FAILED(result))
        return std::unexpected(com_error(result));
    return client;
}

// The engine's mix format, as our configuration.
std::optional<InputConfig> config_of(WAVEFORMATEX const& format)
{
    GUID sub_format = format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ? float_sub_format : pcm_sub_format;
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE)
        sub_format = reinterpret_cast<WAVEFORMATEXTENSIBLE const&>(format).SubFormat;
    else if (format.wFormatTag != WAVE_FORMAT_PCM && format.wFormatTag != WAVE_FORMAT_IEEE_FLOAT)
        return std::nullopt;
    InputConfig config{format.nSamplesPerSec, format.nChannels, SampleFormat::F32};
    if (sub_format == float_sub_format && format.wBitsPerSample == 32)
        config.format = SampleFormat::F32;
    else if (sub_format == float_sub_format && format.wBitsPerSample == 64)
        config.format = SampleFormat::F64;
    else if (sub_format != pcm_sub_format)
        return std::nullopt;
    else if (format.wBitsPerSample == 8)
        config.format = SampleFormat::U8;  // 8-bit PCM is unsigned
    else if (format.wBitsPerSample == 16)
        config.format = SampleFormat::I16;
    else if (format.wBitsPerSample == 32)
        config.format = SampleFormat::I32;
    else
        return std::nullopt;
    return config;
}

// Our configuration as a wave format; none for the sample formats PCM has no place for.
std::optional<WAVEFORMATEXTENSIBLE> wave_format(InputConfig const& config)
{
    WAVEFORMATEXTENSIBLE format{};
    switch (config.format) {
    case SampleFormat::F32:
    case SampleFormat::F64: format.SubFormat = float_sub_format; break;
    case SampleFormat::U8:
    case SampleFormat::I16:
    case SampleFormat::I32: format.SubFormat = pcm_sub_format; break;
    default: return std::nullopt;
    }
    auto const bits = static_cast<WORD>(sample_format_bytes(config.format) * 8);
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = config.channels;
    format.Format.nSamplesPerSec = config.sample_rate;
    format.Format.wBitsPerSample = bits;
    format.Format.nBlockAlign = static_cast<WORD>(config.channels * bits / 8);
    format.Format.nAvgBytesPerSec = config.sample_rate * format.Format.nBlockAlign;
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = bits;
    format.dwChannelMask = config.channels == 1   ? SPEAKER_FRONT_CENTER
                           : config.channels == 2 ? SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT
                                                  : 0;
    return format;
}

Result<InputConfig> mix_config(IAudioClient* client)
{
    WAVEFORMATEX* mix = nullptr;
    if (HRESULT const result = client->GetMixFormat(&mix); FAILED(result))
        return std::unexpected(com_error(result));
    auto config = config_of(*mix);
    CoTaskMemFree(mix);
    if (!config)
        return std::unexpected(tovi::Error("The device's mix format is not one this program reads"));
    return *config;
}

// Runs on the capture thread, which owns the client: started paused, then told to play, pause or end.
class CaptureStream final : public InputStream {
public:
    static Result<std::unique_ptr<InputStream>> open(std::wstring device_id, InputConfig config,
                                                     InputDataCallback on_data, StreamErrorCallback on_error)
    {
        auto stream = std::unique_ptr<CaptureStream>(new CaptureStream(std::move(on_data), std::move(on_error)));
        std::promise<Result<void>> opened;
        auto answer = opened.get_future();
        stream->m_thread = std::thread([raw = stream.get(), &opened, device_id = std::move(device_id), config] {
            raw->run(device_id, config, opened);
        });
        if (auto result = answer.get(); !result)
            return std::unexpected(result.error());  // the thread has ended; the destructor joins it
        return stream;
    }

    ~CaptureStream() override
    {
        command(Command::End);
        m_thread.join();
    }

    Result<void> play() override { return command(Command::Play); }
    Result<void> pause() override { return command(Command::Pause); }

private:
    enum class Command { None, Play, Pause, End };

    CaptureStream(InputDataCallback on_data, StreamErrorCallback on_error)
        : m_on_data(std::move(on_data)), m_on_error(std::move(on_error))
    {
    }

    // Hands the command to the capture thread and waits for its answer.
    Result<void> command(Command command)
    {
        std::unique_lock lock(m_mutex);
        if (m_ended)
            return command == Command::End ? Result<void>{} : std::unexpected(tovi::Error("The stream has ended"));
        m_command = command;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_command == Command::None; });
        return m_answer;
    }

    void run(std::wstring const& device_id, InputConfig const& config, std::promise<Result<void>>& opened)
    {
        ComApartment apartment;
        ComPtr<IAudioClient> client;
        ComPtr<IAudioCaptureClient> capture;
        if (auto setup = set_up(device_id, config, client, capture); !setup) {
            std::lock_guard lock(m_mutex);
            m_ended = true;
            opened.set_value(std::unexpected(setup.error()));
            return;
        }
        opened.set_value({});
        bool playing = false;
        bool failed = false;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait_for(lock, capture_poll, [&] { return m_command != Command::None; });
                if (m_command == Command::End) {
                    m_ended = true;
                    m_command = Command::None;
                    m_changed.notify_all();
                    break;
                }
                if (m_command != Command::None) {
                    HRESULT const result = m_command == Command::Play ? client->Start() : client->Stop();
                    // Starting a started client or stopping a stopped one changes nothing.
                    bool const ok = SUCCEEDED(result) || result == AUDCLNT_E_NOT_STOPPED;
                    m_answer = ok ? Result<void>{} : std::unexpected(com_error(result));
                    playing = ok ? m_command == Command::Play : playing;
                    m_command = Command::None;
                    m_changed.notify_all();
                }
            }
            if (playing && !failed)
                failed = !drain(capture.Get(), config);
        }
        client->Stop();
    }

    static Result<void> set_up(std::wstring const& device_id, InputConfig const& config, ComPtr<IAudioClient>& client,
                               ComPtr<IAudioCaptureClient>& capture)
    {
        auto format = wave_format(config);
        if (!format)
            return std::unexpected(tovi::Error(std::string("The sample format ") + sample_format_name(config.format) +
                                               " is not supported"));
        auto device = device_by_id(device_id);
        if (!device)
            return std::unexpected(device.error());
        auto made = audio_client(device->Get());
        if (!made)
            return std::unexpected(made.error());
        client = *made;
        HRESULT result = client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, capture_buffer, 0,
                                            reinterpret_cast<WAVEFORMATEX const*>(&*format), nullptr);
        if (FAILED(result))
            return std::unexpected(com_error(result));
        result = client->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(capture.GetAddressOf()));
        if (FAILED(result))
            return std::unexpected(com_error(result));
        return {};
    }

    // Hands every packet the client holds to the data callback; false after a failure, which the
    // error callback has heard of (a removed device: AUDCLNT_E_DEVICE_INVALIDATED).
    bool drain(IAudioCaptureClient* capture, InputConfig const& config)
    {
        auto const frame_bytes = sample_format_bytes(config.format) * config.channels;
        for (;;) {
            UINT32 packet = 0;
            HRESULT result = capture->GetNextPacketSize(&packet);
            if (SUCCEEDED(result) && packet == 0)
                return true;
            BYTE* data = nullptr;
            UINT32 frames = 0;
            DWORD flags = 0;
            if (SUCCEEDED(result))
                result = capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
            if (FAILED(result)) {
                report(com_error(result));
                return false;
            }
            if (flags & AUDCLNT_BUFFERFLAGS_SILENT) {
                m_silence.assign(frames * frame_bytes, 0);
                data = m_silence.data();
            }
            deliver(InputBuffer{config.format, data, std::size_t(frames) * config.channels});
            capture->ReleaseBuffer(frames);
        }
    }

    // The callbacks are the owner's code: what they throw ends here, not the capture thread.
    void deliver(InputBuffer const& buffer)
    {
        try {
            m_on_data(buffer);
        } catch (...) {
        }
    }
    void report(tovi::Error const& error)
    {
        try {
            m_on_error(error);
        } catch (...) {
        }
    }

    InputDataCallback m_on_data;
    StreamErrorCallback m_on_error;
    std::vector<BYTE> m_silence;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Command m_command = Command::None;
    Result<void> m_answer;
    bool m_ended = false;
};

class Device final : public InputDevice {
public:
    explicit Device(std::wstring id) : m_id(std::move(id)) {}

    Result<std::string> name() const override
    {
        ComApartment apartment;
        auto device = device_by_id(m_id);
        if (!device)
            return std::unexpected(device.error());
        ComPtr<IPropertyStore> properties;
        if (HRESULT const result = (*device)->OpenPropertyStore(STGM_READ, properties.GetAddressOf()); FAILED(result))
            return std::unexpected(com_error(result));
        PROPVARIANT value;
        PropVariantInit(&value);
        HRESULT const result = properties->GetValue(friendly_name_key, &value);
        if (FAILED(result))
            return std::unexpected(com_error(result));
        std::string name = value.vt == VT_LPWSTR ? to_utf8(value.pwszVal) : std::string();
        PropVariantClear(&value);
        return name;
    }

    Result<InputConfig> default_input_config() const override
    {
        ComApartment apartment;
        auto client = opened_client();
        if (!client)
            return std::unexpected(client.error());
        return mix_config(client->Get());
    }

    // The engine's own format, and 16-bit samples at its rate where the engine takes them too.
    Result<std::vector<SupportedInputRange>> supported_input_configs() const override
    {
        ComApartment apartment;
        auto client = opened_client();
        if (!client)
            return std::unexpected(client.error());
        auto mix = mix_config(client->Get());
        if (!mix)
            return std::unexpected(mix.error());
        std::vector<SupportedInputRange> ranges{
            SupportedInputRange{mix->sample_rate, mix->sample_rate, mix->channels, mix->format}};
        InputConfig const sixteen_bits{mix->sample_rate, mix->channels, SampleFormat::I16};
        WAVEFORMATEX* closest = nullptr;
        auto const format = wave_format(sixteen_bits);
        if (mix->format != SampleFormat::I16 &&
            (*client)->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, reinterpret_cast<WAVEFORMATEX const*>(&*format),
                                         &closest) == S_OK)
            ranges.push_back(SupportedInputRange{mix->sample_rate, mix->sample_rate, mix->channels, SampleFormat::I16});
        CoTaskMemFree(closest);
        return ranges;
    }

    Result<std::unique_ptr<InputStream>> build_input_stream(InputConfig const& config, InputDataCallback on_data,
                                                            StreamErrorCallback on_error) override
    {
        return CaptureStream::open(m_id, config, std::move(on_data), std::move(on_error));
    }

private:
    Result<ComPtr<IAudioClient>> opened_client() const
    {
        auto device = device_by_id(m_id);
        if (!device)
            return std::unexpected(device.error());
        return audio_client(device->Get());
    }

    std::wstring m_id;
};

Result<std::wstring> endpoint_id(IMMDevice* device)
{
    wchar_t* id = nullptr;
    if (HRESULT const result = device->GetId(&id); FAILED(result))
        return std::unexpected(com_error(result));
    std::wstring copy(id);
    CoTaskMemFree(id);
    return copy;
}

class Playback final : public OutputStream {
public:
    Playback(ComPtr<IAudioClient> client, ComPtr<IAudioRenderClient> render, std::uint16_t channels)
        : m_client(std::move(client)), m_render(std::move(render)), m_channels(channels)
    {
    }
    ~Playback() override { m_client->Stop(); }

    // Fills what the buffer has room for, starts the client after the first fill, and waits until
    // the engine has played the last sample.
    Result<void> play_to_end(std::span<std::int16_t const> samples) override
    {
        ComApartment apartment;
        UINT32 buffer_frames = 0;
        if (HRESULT const result = m_client->GetBufferSize(&buffer_frames); FAILED(result))
            return std::unexpected(com_error(result));
        std::size_t const total_frames = samples.size() / m_channels;
        std::size_t written = 0;
        bool started = false;
        for (;;) {
            UINT32 padding = 0;
            if (HRESULT const result = m_client->GetCurrentPadding(&padding); FAILED(result))
                return std::unexpected(com_error(result));
            if (written == total_frames && padding == 0)
                break;
            auto const room = std::min<std::size_t>(buffer_frames - padding, total_frames - written);
            if (room > 0) {
                BYTE* data = nullptr;
                if (HRESULT const result = m_render->GetBuffer(static_cast<UINT32>(room), &data); FAILED(result))
                    return std::unexpected(com_error(result));
                std::memcpy(data, samples.data() + written * m_channels, room * m_channels * sizeof(std::int16_t));
                m_render->ReleaseBuffer(static_cast<UINT32>(room), 0);
                written += room;
            }
            if (!started) {
                if (HRESULT const result = m_client->Start(); FAILED(result))
                    return std::unexpected(com_error(result));
                started = true;
            }
            std::this_thread::sleep_for(capture_poll);
        }
        m_client->Stop();
        return {};
    }

private:
    ComPtr<IAudioClient> m_client;
    ComPtr<IAudioRenderClient> m_render;
    std::uint16_t m_channels;
};

}  // namespace

std::shared_ptr<InputDevice> AudioEngine::default_input_device()
{
    ComApartment apartment;
    auto devices = enumerator();
    if (!devices)
        return nullptr;
    ComPtr<IMMDevice> device;
    if (FAILED((*devices)->GetDefaultAudioEndpoint(eCapture, eConsole, device.GetAddressOf())))
        return nullptr;
    auto id = endpoint_id(device.Get());
    return id ? std::make_shared<Device>(std::move(*id)) : nullptr;
}

std::expected<std::vector<std::shared_ptr<InputDevice>>, tovi::Error> AudioEngine::input_devices()
{
    ComApartment apartment;
    auto devices = enumerator();
    if (!devices)
        return std::unexpected(devices.error());
    ComPtr<IMMDeviceCollection> collection;
    HRESULT result = (*devices)->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, collection.GetAddressOf());
    if (FAILED(result))
        return std::unexpected(com_error(result));
    UINT count = 0;
    if (result = collection->GetCount(&count); FAILED(result))
        return std::unexpected(com_error(result));
    std::vector<std::shared_ptr<InputDevice>> list;
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IMMDevice> device;
        if (result = collection->Item(i, device.GetAddressOf()); FAILED(result))
            return std::unexpected(com_error(result));
        auto id = endpoint_id(device.Get());
        if (!id)
            return std::unexpected(id.error());
        list.push_back(std::make_shared<Device>(std::move(*id)));
    }
    return list;
}

std::expected<std::unique_ptr<OutputStream>, tovi::Error> AudioEngine::open_default_output(std::uint32_t sample_rate,
                                                                                           std::uint16_t channels)
{
    ComApartment apartment;
    auto devices = enumerator();
    if (!devices)
        return std::unexpected(devices.error());
    ComPtr<IMMDevice> device;
    HRESULT result = (*devices)->GetDefaultAudioEndpoint(eRender, eConsole, device.GetAddressOf());
    if (FAILED(result))
        return std::unexpected(com_error(result));
    auto client = audio_client(device.Get());
    if (!client)
        return std::unexpected(client.error());
    auto const format = wave_format(InputConfig{sample_rate, channels, SampleFormat::I16});
    result = (*client)->Initialize(AUDCLNT_SHAREMODE_SHARED, convert_flags, playback_buffer, 0,
                                   reinterpret_cast<WAVEFORMATEX const*>(&*format), nullptr);
    if (FAILED(result))
        return std::unexpected(com_error(result));
    ComPtr<IAudioRenderClient> render;
    result = (*client)->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(render.GetAddressOf()));
    if (FAILED(result))
        return std::unexpected(com_error(result));
    return std::make_unique<Playback>(std::move(*client), std::move(render), channels);
}

}  // namespace os::win32
