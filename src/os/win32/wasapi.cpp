#include "os/win32/wasapi.h"

#include "os/win32/com.h"

namespace tovi::os::win32 {
namespace {

using Microsoft::WRL::ComPtr;

// The wave formats' sub-formats, spelt out: their header defines them only in a translation unit
// that asks for their storage.
constexpr GUID pcm_sub_format{0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID float_sub_format{0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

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

}  // namespace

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

Result<std::wstring> endpoint_id(IMMDevice* device)
{
    wchar_t* id = nullptr;
    if (HRESULT const result = device->GetId(&id); FAILED(result))
        return std::unexpected(com_error(result));
    std::wstring copy(id);
    CoTaskMemFree(id);
    return copy;
}

}  // namespace tovi::os::win32
