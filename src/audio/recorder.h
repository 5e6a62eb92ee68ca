#pragma once
// The handle through which the rest of the program drives audio capture. It owns no audio: every
// request goes to the recorder thread, which owns the input stream and the encoder. Callers hold
// AppState's recorder mutex around every call; each call runs on the caller's thread.
// Limits: start waits 5 s for the thread, init 10 s, stop without limit.

#include "audio/capture.h"
#include "audio/channel.h"
#include "audio/recorder_types.h"
#include "base/abandoned_threads.h"
#include "base/clock.h"
#include "base/guarded.h"
#include "os/audio_engine.h"

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

namespace tovi::audio {

namespace command {
struct Init {
    ReplySender<std::expected<void, RecorderError>> reply;
};
struct Start {
    ReplySender<std::expected<void, RecorderError>> reply;
    EventEmitter app_handle;
    std::uint32_t bitrate_bps;
};
struct Stop {
    ReplySender<std::expected<RecordingResult, RecorderError>> reply;
};
struct Reinit {};
struct Shutdown {};
}  // namespace command

using RecorderCommand = std::variant<command::Init, command::Start, command::Stop, command::Reinit, command::Shutdown>;

inline constexpr auto start_limit = std::chrono::seconds(5);
inline constexpr auto init_limit = std::chrono::seconds(10);

class Recorder {
public:
    explicit Recorder(os::AudioEngine& engine, Clock& clock = system_clock());
    // NOTE: sends Shutdown and joins the thread, so the engine it uses outlives it.
    ~Recorder();
    Recorder(Recorder const&) = delete;
    Recorder& operator=(Recorder const&) = delete;

    void set_app_handle(EventEmitter handle);
    std::expected<void, RecorderError> start_with_bitrate(std::uint32_t bitrate_bps);
    std::expected<void, RecorderError> init();
    std::expected<RecordingResult, RecorderError> stop();
    void reinit_if_idle();
    bool is_recording() const { return m_is_recording->load(); }
    // For the exit: asks the thread to shut down (releasing the stream) and waits until `deadline`;
    // a thread stuck on an audio server that stopped answering is then abandoned. False when it was.
    bool shut_down(ExitDeadline deadline);

    // For tests: the state shared with the capture callback, and the handle slot, to poison them.
    CaptureShared& capture_for_testing() { return *m_capture; }
    Guarded<std::optional<EventEmitter>>& app_handle_for_testing() { return m_app_handle; }

private:
    Clock& m_clock;
    std::shared_ptr<CommandQueue<RecorderCommand>> m_commands;
    std::shared_ptr<std::atomic<bool>> m_is_recording;
    Guarded<std::optional<EventEmitter>> m_app_handle;
    std::shared_ptr<CaptureShared> m_capture;
    std::shared_ptr<std::atomic<bool>> m_thread_ended = std::make_shared<std::atomic<bool>>(false);
    std::thread m_thread;
};

// The recorder thread's body: serves commands one at a time until Shutdown.
void recorder_thread_main(os::AudioEngine& engine, Clock& clock, CommandQueue<RecorderCommand>& commands,
                          std::shared_ptr<CaptureShared> shared);

}  // namespace tovi::audio
