#include "api/resend.h"

#include "base/json_values.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi::api {
namespace {

constexpr std::string_view log_prefix = "[API] send_to_asr_v2: ";

nlohmann::ordered_json result_payload(AsrAnswer const& answer, std::uint64_t client_ms, std::uint64_t duration_ms,
                                      AsrAudioPart const& audio)
{
    auto const& data = answer.data;
    nlohmann::ordered_json payload;
    payload["original_text"] = data.original_text;
    payload["normalized_text"] = data.normalized_text;
    payload["language"] = data.language;
    payload["should_popup"] = data.should_popup;
    payload["should_replace"] = data.should_replace;
    payload["cost_time"] = json_or_null(data.cost_time);
    payload["total_time"] = json_or_null(data.total_time);
    payload["client_time"] = client_ms;
    payload["encode_time"] = 0;
    payload["upload_time"] = answer.upload_ms;
    payload["audio_duration"] = duration_ms;
    payload["audio_size"] = audio.audio_size();
    payload["original_size"] = audio.original_size;
    payload["compression_ratio"] = json_f32(audio.compression_ratio());
    return payload;
}

}  // namespace

std::expected<void, PipelineFailure> send_to_asr_v2(ResendServices& services, ResendRequest const& request,
                                                    AsrRecording const& recording, CancelToken const& cancel)
{
    auto& clock = services.asr.client.clock();
    auto const started = clock.steady_now();
    auto const duration_ms = audio_duration_ms(recording);
    // NOTE: the URL is logged with its query values masked: a caller may put a secret there.
    debug_log(fmt::format("{}Starting, url={}, selected_text_len={}, audio_duration={}ms", log_prefix,
                          http::redact_url(request.api_url), request.selected_text.size(), duration_ms));
    auto const audio = build_asr_audio_part(request.format, recording);

    // The URL comes from the caller: the session cookie's rule (attach_session_cookie) keeps it to
    // the configured service.
    AsrTarget const target{
        .url = request.api_url,
        .transport = http::Transport::SecureOrLoopback,
        .log_prefix = log_prefix,
        .unauthorized_line = "[API] send_to_asr_v2: 401 unauthorized, forcing logout",
    };
    auto answer = request_recognition(services.asr, target, audio, request.selected_text, cancel);
    if (!answer) {
        auto const& failure = answer.error();
        using Cause = PipelineFailure::Cause;
        if (failure.cause == Cause::Abandoned || failure.cause == Cause::PoisonedLock)
            return std::unexpected(failure);
        if (failure.cause != Cause::Send)  // a send failure was logged where it happened
            debug_log(fmt::format("{}{}", log_prefix, failure.text));
        nlohmann::ordered_json payload;
        payload["message"] = failure.text;
        payload["err_code"] = json_or_null(failure.err_code);
        services.asr.emit(asr_v2_error_event, std::move(payload));
        return std::unexpected(failure);
    }

    auto const client_ms = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(answer->parsed_at - started).count());
    auto const& data = answer->data;
    // NOTE: the recognised text is logged by its length only; the log never carries what the user said.
    debug_log(fmt::format("{}Success! shouldPopup={}, shouldReplace={}, language='{}', normalizedText=<{} bytes>",
                          log_prefix, data.should_popup, data.should_replace, data.language,
                          data.normalized_text.size()));
    // The details follow as lines of their own: every log line is one line.
    debug_log(fmt::format("  Timing: encode=0ms, upload={}ms, client_total={}ms", answer->upload_ms, client_ms));
    debug_log(fmt::format("  Server: model={}ms, total={}ms", data.cost_time.value_or(0), data.total_time.value_or(0)));
    debug_log(fmt::format("  Audio: duration={}ms, size={} bytes (was {} bytes, {:.1f}x)", duration_ms,
                          audio.audio_size(), audio.original_size, audio.compression_ratio()));
    services.asr.emit(asr_v2_result_event, result_payload(*answer, client_ms, duration_ms, audio));
    return {};
}

void send_to_asr_v2_task(ResendServices& services, ResendRequest const& request, AsrRecording const& recording)
{
    auto sent = send_to_asr_v2(services, request, recording, services.executor.shutdown_token());
    if (sent || sent.error().cause == PipelineFailure::Cause::Abandoned)
        return;
    auto const& failure = sent.error();
    debug_log(fmt::format("[send_to_asr_v2] Error: {}", failure.text));
    if (failure.session_expired)
        return;  // the login prompt is already up
    auto const key =
        failure.text.find("HTTP request failed") != std::string::npos ? network_error_key : generic_error_key;
    services.show_result_content(std::string(key), std::nullopt, "error", true);
}

std::expected<void, std::string> send_to_asr_v2_command(ResendServices const& services,
                                                        CopyLastRecording const& copy_last_recording,
                                                        ResendRequest request)
{
    auto recording = copy_last_recording();
    if (!recording)
        return std::unexpected(std::move(recording.error()));
    services.executor.spawn(
        [services = ResendServices(services), request = std::move(request),
         recording = std::move(*recording)]() mutable { send_to_asr_v2_task(services, request, *recording); },
        Lane::Dictation);
    return {};
}

}  // namespace tovi::api
