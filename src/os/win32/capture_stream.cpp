#include "os/win32/capture_stream.h"

#include "os/win32/com.h"
#include "os/win32/wasapi.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tovi::os::win32 {
namespace {

using Microsoft::WRL::ComPtr;
using namespace std::chrono_literals;

// 100-nanosecond units, as the audio client counts time: 200 ms, room for a late capture thread.
constexpr REFERENCE_TIME capture_buffer = 2'000'000;
// How often the capture thread drains the client: the shared engine's own period.
constexpr auto capture_poll = 10ms;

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

}  // namespace

std::expected<std::unique_ptr<InputStream>, tovi::Error> open_capture_stream(std::wstring device_id,
                                                                             InputConfig const& config,
                                                                             InputDataCallback on_data,
                                                                             StreamErrorCallback on_error)
{
    return CaptureStream::open(std::move(device_id), config, std::move(on_data), std::move(on_error));
}

}  // namespace tovi::os::win32
