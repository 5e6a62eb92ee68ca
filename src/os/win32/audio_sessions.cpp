#include "os/win32/audio_sessions.h"

#include "os/win32/com.h"
#include "os/win32/wide_text.h"

#include <windows.h>
// After windows.h, which they need.
#include <audiopolicy.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

namespace tovi::os::win32 {
namespace {

using Microsoft::WRL::ComPtr;

class Session final : public AudioSession {
public:
    Session(ComPtr<IAudioSessionControl2> control, ComPtr<ISimpleAudioVolume> volume)
        : m_control(std::move(control)), m_volume(std::move(volume))
    {
    }

    std::expected<std::uint32_t, tovi::Error> process_id() const override
    {
        ComApartment apartment;
        DWORD process = 0;
        // S_FALSE: a session of several processes, whose id is none of them.
        if (HRESULT const result = m_control->GetProcessId(&process); FAILED(result))
            return std::unexpected(com_error(result));
        return process;
    }

    std::expected<std::string, tovi::Error> instance_id() const override
    {
        ComApartment apartment;
        wchar_t* id = nullptr;
        if (HRESULT const result = m_control->GetSessionInstanceIdentifier(&id); FAILED(result))
            return std::unexpected(com_error(result));
        std::string text = to_utf8(id);
        CoTaskMemFree(id);
        return text;
    }

    std::expected<bool, tovi::Error> is_muted() const override
    {
        ComApartment apartment;
        BOOL muted = FALSE;
        if (HRESULT const result = m_volume->GetMute(&muted); FAILED(result))
            return std::unexpected(com_error(result));
        return muted != FALSE;
    }

    std::expected<void, tovi::Error> set_muted(bool muted) override
    {
        ComApartment apartment;
        if (HRESULT const result = m_volume->SetMute(muted, nullptr); FAILED(result))
            return std::unexpected(com_error(result));
        return {};
    }

private:
    ComPtr<IAudioSessionControl2> m_control;
    ComPtr<ISimpleAudioVolume> m_volume;
};

std::unexpected<SessionsFailure> failure(SessionStep step, HRESULT result)
{
    return std::unexpected(SessionsFailure{step, com_error(result)});
}

}  // namespace

std::expected<std::vector<std::unique_ptr<AudioSession>>, SessionsFailure> AudioSessions::default_render_sessions()
{
    ComApartment apartment;
    ComPtr<IMMDeviceEnumerator> devices;
    HRESULT result =
        CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(devices.GetAddressOf()));
    if (FAILED(result))
        return failure(SessionStep::DeviceEnumerator, result);
    ComPtr<IMMDevice> endpoint;
    if (result = devices->GetDefaultAudioEndpoint(eRender, eConsole, endpoint.GetAddressOf()); FAILED(result))
        return failure(SessionStep::DefaultEndpoint, result);
    ComPtr<IAudioSessionManager2> manager;
    result = endpoint->Activate(__uuidof(IAudioSessionManager2), CLSCTX_ALL, nullptr,
                                reinterpret_cast<void**>(manager.GetAddressOf()));
    if (FAILED(result))
        return failure(SessionStep::SessionManager, result);
    ComPtr<IAudioSessionEnumerator> sessions;
    if (result = manager->GetSessionEnumerator(sessions.GetAddressOf()); FAILED(result))
        return failure(SessionStep::SessionEnumerator, result);
    int count = 0;
    if (result = sessions->GetCount(&count); FAILED(result))
        return failure(SessionStep::SessionCount, result);

    std::vector<std::unique_ptr<AudioSession>> list;
    for (int i = 0; i < count; ++i) {
        // A session that ends while we list them, or answers for no interface, is left out: it has
        // nothing left to mute.
        ComPtr<IAudioSessionControl> control;
        ComPtr<IAudioSessionControl2> control2;
        ComPtr<ISimpleAudioVolume> volume;
        if (FAILED(sessions->GetSession(i, control.GetAddressOf())) || FAILED(control.As(&control2)) ||
            FAILED(control.As(&volume)))
            continue;
        list.push_back(std::make_unique<Session>(std::move(control2), std::move(volume)));
    }
    return list;
}

std::uint32_t AudioSessions::current_process_id() const { return GetCurrentProcessId(); }

}  // namespace tovi::os::win32
