#include "os/win32/audio_engine.h"

#include "os/win32/capture_stream.h"
#include "os/win32/com.h"
#include "os/win32/wasapi.h"
#include "os/win32/wide_text.h"

#include <propsys.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace tovi::os::win32 {
namespace {

using Microsoft::WRL::ComPtr;
using namespace std::chrono_literals;

// 100-nanosecond units, as the audio client counts time.
constexpr REFERENCE_TIME playback_buffer = 1'000'000;
// How often playback looks whether the engine has room or has played the last sample.
constexpr auto playback_poll = 10ms;
// Playback at a rate or format other than the engine's own, converted by the engine.
constexpr DWORD convert_flags = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;

// PKEY_Device_FriendlyName, spelt out: its header defines it only in a translation unit that asks
// for its storage.
constexpr PROPERTYKEY friendly_name_key{{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}},
                                        14};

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
        return open_capture_stream(m_id, config, std::move(on_data), std::move(on_error));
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
            std::this_thread::sleep_for(playback_poll);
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

}  // namespace tovi::os::win32
