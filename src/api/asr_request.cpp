#include "api/asr_request.h"

#include "base/json_values.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovi::api {
namespace {

nlohmann::ordered_json retry_payload(bool success, std::string const& first_error,
                                     std::optional<std::string> const& last_error, unsigned attempts)
{
    nlohmann::ordered_json payload;
    payload["success"] = success;
    payload["first_error"] = first_error;
    payload["last_error"] = json_or_null(last_error);
    payload["attempts"] = attempts;
    return payload;
}

std::unexpected<PipelineFailure> fail(std::string text, PipelineFailure::Cause cause,
                                      std::optional<std::int32_t> err_code = std::nullopt, bool expired = false)
{
    return std::unexpected(PipelineFailure{std::move(text), expired, cause, err_code});
}

std::unexpected<PipelineFailure> abandoned() { return fail("", PipelineFailure::Cause::Abandoned); }

}  // namespace

std::uint64_t audio_duration_ms(AsrRecording const& recording)
{
    if (recording.sample_rate == 0 || recording.channels == 0)
        return 0;
    float const duration = static_cast<float>(recording.sample_count) / static_cast<float>(recording.sample_rate) /
                           static_cast<float>(recording.channels) * 1000.0f;
    if (std::isnan(duration) || duration <= 0)
        return 0;
    if (duration >= static_cast<float>(std::numeric_limits<std::uint64_t>::max()))
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(duration);
}

float AsrAudioPart::compression_ratio() const
{
    if (!compressed || bytes.empty())
        return 1.0f;
    return static_cast<float>(original_size) / static_cast<float>(bytes.size());
}

AsrAudioPart build_asr_audio_part(AudioFormat format, AsrRecording const& recording)
{
    if (format == AudioFormat::Wav) {
        SharedBytes wav;
        if (recording.encode_wav)
            wav = recording.encode_wav().value_or(SharedBytes());
        debug_log(fmt::format("[API] Using WAV format: {} bytes (no compression)", wav.size()));
        auto const size = wav.size();
        return {std::move(wav), "recording.wav", "audio/wav", size, false};
    }
    auto const ratio = static_cast<float>(recording.wav_size_estimate) /
                       static_cast<float>(std::max<std::size_t>(recording.ogg_bytes.size(), 1));
    debug_log(fmt::format("[API] Using OGG/Opus format: {} bytes (original WAV: {} bytes, {:.1f}x compression)",
                          recording.ogg_bytes.size(), recording.wav_size_estimate, ratio));
    return {recording.ogg_bytes, "recording.ogg", "audio/ogg", recording.wav_size_estimate, true};
}

std::vector<http::Part> asr_form(AsrAudioPart const& audio, std::string const& selected_text)
{
    return {
        {"file", audio.bytes, audio.file_name, audio.mime_type},
        {"selectedText", selected_text},
    };
}

std::string asr_url(std::string_view api_base_url) { return fmt::format("{}{}", api_base_url, asr_path); }

std::expected<AsrAnswer, PipelineFailure> request_recognition(AsrServices& services, AsrTarget const& target,
                                                              AsrAudioPart const& audio,
                                                              std::string const& selected_text,
                                                              CancelToken const& cancel)
{
    auto& clock = services.client.clock();
    auto const log = [&](std::string_view message) { debug_log(fmt::format("{}{}", target.log_prefix, message)); };
    std::optional<std::string> first_error;
    std::optional<std::string> last_error;
    auto const emit_retry = [&](bool success, std::optional<std::string> const& last, unsigned attempt) {
        if (first_error && !cancel.cancelled())
            services.emit(asr_retry_event, retry_payload(success, *first_error, last, attempt));
    };

    for (unsigned attempt = 1;; ++attempt) {
        http::Request request{.method = "POST", .url = target.url};
        request.form = asr_form(audio, selected_text);
        request.timeout = ASR_REQUEST_TIMEOUT;
        request.transport = target.transport;
        auto const started = clock.steady_now();
        if (target.send_cookie)
            (void)attach_session_cookie(request, services.session);

        auto sent = services.client.send(std::move(request), cancel);
        if (cancel.cancelled() || (!sent && sent.error().cancelled))
            return abandoned();
        if (!sent) {
            auto const& error = sent.error();
            auto text = failure::attempt_failed(attempt, asr_attempts, error);
            log(text);
            bool const transient = error.timeout || error.connect || error.kind == http::ErrorKind::Request;
            if (transient && attempt == 1) {
                log("Transient error (connect/timeout/request), retrying in 500ms...");
                if (!first_error)
                    first_error = text;
                if (!services.client.executor().sleep_for(asr_retry_pause, cancel))
                    return abandoned();
                last_error = text;
                continue;
            }
            emit_retry(false, text, attempt);
            return fail(std::move(text), PipelineFailure::Cause::Send);
        }

        auto& response = *sent;
        auto const status = response.status();
        auto const upload_ms = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(response.headers_at() - started).count());
        log(fmt::format("HTTP request took {}ms, status={} (attempt {}/{})", upload_ms, status_text(status), attempt,
                        asr_attempts));
        if (status >= 500 && status <= 599 && attempt == 1) {
            log(fmt::format("Server error {} [attempt {}/{}], retrying in 500ms...", status_text(status), attempt,
                            asr_attempts));
            if (!first_error)
                first_error = fmt::format("HTTP server error {}", status_text(status));
            {
                auto dropped = std::move(response);
            }
            if (!services.client.executor().sleep_for(asr_retry_pause, cancel))
                return abandoned();
            last_error =
                fmt::format("HTTP server error {} [attempt {}/{}]", status_text(status), attempt, asr_attempts);
            continue;
        }
        bool const success = status >= 200 && status <= 299;
        emit_retry(success, success ? std::nullopt : std::optional(fmt::format("HTTP {}", status_text(status))),
                   attempt);

        if (!success) {
            auto body = response.text();
            if (cancel.cancelled())
                return abandoned();
            return fail(failure::http_error(status, body.value_or("")), PipelineFailure::Cause::Status);
        }
        auto answer = read_answer<AsrV2ApiResponse>(response);
        auto const parsed_at = clock.steady_now();
        if (cancel.cancelled())
            return abandoned();
        if (!answer)
            return fail(failure::parse_failed(answer.error().text()), PipelineFailure::Cause::Parse);

        if (answer->err_code == 401) {
            debug_log(target.unauthorized_line);
            {
                auto sid = services.session.sid.lock();
                if (!sid)
                    return fail(std::string(failure::poisoned_lock), PipelineFailure::Cause::PoisonedLock);
                (**sid).reset();  // the user id stays
            }
            services.emit(auth_expired_event, nullptr);
            services.show_login_prompt();
            return fail(failure::api_error(401, answer->err_msg), PipelineFailure::Cause::ApiError, 401, true);
        }
        if (answer->err_code != 0)
            return fail(failure::api_error(answer->err_code, answer->err_msg), PipelineFailure::Cause::ApiError,
                        answer->err_code);
        if (!answer->data)
            return fail(std::string(failure::success_but_no_data), PipelineFailure::Cause::NoData);
        return AsrAnswer{std::move(*answer->data), upload_ms, parsed_at};
    }
}

}  // namespace tovi::api
