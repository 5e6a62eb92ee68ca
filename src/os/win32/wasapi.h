#pragma once
// The steps every WASAPI call of the audio engine takes: the device enumerator, an endpoint by its
// id, its audio client, and our configurations as wave formats and back. Includes the system's
// headers: for the backend's own sources only. Any thread in a COM apartment.

#include "os/audio_engine.h"

#include <windows.h>
// After windows.h, which they need.
#include <audioclient.h>
#include <ksmedia.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <expected>
#include <optional>
#include <string>

namespace tovi::os::win32 {

template <class T>
using Result = std::expected<T, tovi::Error>;

Result<Microsoft::WRL::ComPtr<IMMDeviceEnumerator>> enumerator();
Result<Microsoft::WRL::ComPtr<IMMDevice>> device_by_id(std::wstring const& id);
Result<std::wstring> endpoint_id(IMMDevice* device);
Result<Microsoft::WRL::ComPtr<IAudioClient>> audio_client(IMMDevice* device);
// Our configuration as a wave format; none for the sample formats PCM has no place for.
std::optional<WAVEFORMATEXTENSIBLE> wave_format(InputConfig const& config);
// The engine's mix format, as our configuration.
Result<InputConfig> mix_config(IAudioClient* client);

}  // namespace tovi::os::win32
