#include "audio/recorder.h"

#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi::audio {
namespace {

using Kind = RecorderError::Kind;

constexpr auto closed_send_text = "sending on a closed channel";

std::string wait_failure_text(ReplyFailure failure)
{
    return failure == ReplyFailure::Timeout ? "timed out waiting on channel"
                                            : "channel is empty and sending half is closed";
}

}  // namespace

Recorder::Recorder(os::AudioEngine& engine, Clock& clock)
    : m_clock(clock), m_commands(std::make_shared<CommandQueue<RecorderCommand>>()),
      m_is_recording(std::make_shared<std::atomic<bool>>(false)),
      m_capture(std::make_shared<CaptureShared>(m_is_recording, clock))
{
    m_thread = std::thread([&engine, &clock, commands = m_commands, capture = m_capture, ended = m_thread_ended] {
        recorder_thread_main(engine, clock, *commands, capture);
        ended->store(true);
    });
}

Recorder::~Recorder()
{
    if (!m_thread.joinable())
        return;
    m_commands->send(command::Shutdown{});
    m_thread.join();
}

bool Recorder::shut_down(ExitDeadline deadline)
{
    if (!m_thread.joinable())
        return true;
    m_commands->send(command::Shutdown{});
    if (!wait_for_end(*m_thread_ended, deadline)) {
        abandon_thread(std::move(m_thread));
        return false;
    }
    m_thread.join();
    return true;
}

void Recorder::set_app_handle(EventEmitter handle)
{
    auto slot = m_app_handle.lock();
    if (!slot)
        return;
    **slot = std::move(handle);
}

std::expected<void, RecorderError> Recorder::start_with_bitrate(std::uint32_t bitrate_bps)
{
    auto const t0 = m_clock.steady_now();
    debug_log(fmt::format("[Recorder.start] Called with bitrate={} bps", bitrate_bps));
    if (is_recording()) {
        debug_log("[Recorder.start] ERROR: Already recording");
        return std::unexpected(RecorderError(Kind::AlreadyRecording));
    }
    EventEmitter handle;
    {
        auto slot = m_app_handle.lock();
        if (!slot)
            return std::unexpected(
                RecorderError(Kind::Channel, fmt::format("Failed to lock app_handle: {}", poisoned_lock_text)));
        if (!**slot)
            return std::unexpected(RecorderError(Kind::Channel, "App handle not set"));
        handle = ***slot;
    }
    auto [reply, answer] = make_reply<std::expected<void, RecorderError>>();
    debug_log("[Recorder.start] Sending Start command to recorder thread...");
    if (!m_commands->send(command::Start{std::move(reply), std::move(handle), bitrate_bps}))
        return std::unexpected(RecorderError(Kind::Channel, closed_send_text));
    debug_log("[Recorder.start] Waiting for recorder thread to confirm start (5s timeout)...");
    auto result = answer.wait_until(m_clock, m_clock.steady_now() + start_limit);
    if (!result)
        return std::unexpected(RecorderError(Kind::Channel, fmt::format("Timeout waiting for recording to start: {}",
                                                                        wait_failure_text(result.error()))));
    auto const elapsed = std::chrono::duration_cast<std::chrono::microseconds>(m_clock.steady_now() - t0).count();
    debug_log(fmt::format("[Recorder.start] Recorder thread responded in {}us: {}", elapsed, result->has_value()));
    return *result;
}

std::expected<void, RecorderError> Recorder::init()
{
    debug_log("[Recorder.init] Called");
    auto [reply, answer] = make_reply<std::expected<void, RecorderError>>();
    if (!m_commands->send(command::Init{std::move(reply)}))
        return std::unexpected(RecorderError(Kind::Channel, closed_send_text));
    debug_log("[Recorder.init] Waiting for recorder thread to confirm init (10s timeout)...");
    auto result = answer.wait_until(m_clock, m_clock.steady_now() + init_limit);
    if (!result)
        return std::unexpected(RecorderError(
            Kind::Channel, fmt::format("Timeout waiting for init: {}", wait_failure_text(result.error()))));
    debug_log(fmt::format("[Recorder.init] Init result: {}", result->has_value()));
    return *result;
}

std::expected<RecordingResult, RecorderError> Recorder::stop()
{
    debug_log("[Recorder.stop] Called");
    if (!is_recording()) {
        debug_log("[Recorder.stop] ERROR: Not recording");
        return std::unexpected(RecorderError(Kind::NotRecording));
    }
    auto [reply, answer] = make_reply<std::expected<RecordingResult, RecorderError>>();
    debug_log("[Recorder.stop] Sending Stop command...");
    if (!m_commands->send(command::Stop{std::move(reply)}))
        return std::unexpected(RecorderError(Kind::Channel, closed_send_text));
    debug_log("[Recorder.stop] Waiting for audio data...");
    auto result = answer.wait();
    if (!result)
        return std::unexpected(RecorderError(Kind::Channel, "receiving on a closed channel"));
    if (*result)
        debug_log(fmt::format("[Recorder.stop] Got audio data: {} samples", (*result)->samples.size()));
    return std::move(*result);
}

void Recorder::reinit_if_idle()
{
    if (is_recording())
        return;
    debug_log("[Recorder.reinit_if_idle] Sending Reinit command");
    m_commands->send(command::Reinit{});
}

}  // namespace tovi::audio
