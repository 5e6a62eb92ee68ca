#include "dictation/pipeline.h"

#include "api/http_client.h"
#include "audio/wav.h"
#include "base/json_values.h"
#include "dictation/dictation.h"
#include "hook/keyboard_hook.h"
#include "log/debug_log.h"
#include "platform/windows/paste.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace tovi::dictation {
namespace {

using focus::Editability;
using nlohmann::ordered_json;

enum class Delivery { Idle, Popup, Paste, Replace };

std::string_view action_name(Delivery delivery)
{
    switch (delivery) {
    case Delivery::Idle: return "idle";
    case Delivery::Popup: return "popup";
    case Delivery::Paste: return "pasted";
    case Delivery::Replace: return "replaced";
    }
    return "idle";
}

std::uint64_t saturating_u64(float value)
{
    if (std::isnan(value) || value <= 0.0f)
        return 0;
    if (value >= static_cast<float>(std::numeric_limits<std::uint64_t>::max()))
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

std::uint64_t elapsed_ms(Clock::SteadyTime from, Clock::SteadyTime to)
{
    return static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count()));
}

// The outcome of one recognition as "pipeline-complete" carries it, after its first four keys.
ordered_json result_keys(api::AsrAnswer const& answer, api::AsrAudioPart const& audio, std::uint64_t client_ms,
                         std::uint64_t duration_ms)
{
    auto const& data = answer.data;
    return {
        {"original_text", data.original_text},
        {"normalized_text", data.normalized_text},
        {"should_popup", data.should_popup},
        {"should_replace", data.should_replace},
        {"is_search", data.is_search},
        {"cost_time", json_or_null(data.cost_time)},
        {"total_time", json_or_null(data.total_time)},
        {"client_time", client_ms},
        {"upload_time", answer.upload_ms},
        {"audio_duration", duration_ms},
        {"audio_size", audio.audio_size()},
        {"original_size", audio.original_size},
        {"compression_ratio", float_json(audio.compression_ratio())},
    };
}

ordered_json complete_payload(std::string_view action, std::string_view text, std::string_view language,
                              std::string_view selected_text, ordered_json const& result = nullptr)
{
    ordered_json payload{
        {"action", action}, {"text", text}, {"language", language}, {"finally_selected_text", selected_text}};
    if (result.is_object())
        for (auto const& [key, value] : result.items())
            payload[key] = value;
    return payload;
}

void store_result(DictationState& state, ResultContent const& content)
{
    if (auto pending = state.pending_result.lock())
        **pending = content;
    if (auto current = state.current_result.lock())
        **current = content;
}

Delivery choose_delivery(api::AsrV2ApiData const& data, Editability editability, std::size_t selected_bytes)
{
    if (data.normalized_text.empty()) {
        debug_log("[Pipeline] Empty text, returning to idle");
        return Delivery::Idle;
    }
    if (data.should_popup) {
        debug_log("[Pipeline] should_popup=true, showing result window");
        return Delivery::Popup;
    }
    if (editability == Editability::NonEditable) {
        debug_log("[Pipeline] NonEditable, showing result window");
        return Delivery::Popup;
    }
    if (!data.should_replace) {
        debug_log(fmt::format("[Pipeline] Pasting text ({} chars)", data.normalized_text.size()));
        return Delivery::Paste;
    }
    if (editability == Editability::Assumed) {
        debug_log(fmt::format("[Pipeline] should_replace + Assumed editability, showing popup (selected_text_len={})",
                              selected_bytes));
        return Delivery::Popup;
    }
    debug_log("[Pipeline] should_replace + Confirmed, attempting replacement");
    return Delivery::Replace;
}

// Out of line: inlined into the pipeline, mingw's g++ 12 at -O3 takes the failure's text for
// uninitialised.
[[gnu::noinline]] std::unexpected<DeliveryFailure> delivery_failure(Error const& error, ResultContent content)
{
    return std::unexpected(DeliveryFailure{{.text = error.text()}, std::move(content)});
}

}  // namespace

std::uint64_t audio_duration_ms(audio::RecordingResult const& recording)
{
    if (recording.sample_rate == 0 || recording.channels == 0)
        return 0;
    float const ms = static_cast<float>(recording.samples.size()) / static_cast<float>(recording.sample_rate) /
                     static_cast<float>(recording.channels) * 1000.0f;
    return saturating_u64(ms);
}

api::SessionIds session_ids(DictationState& state)
{
    std::string base_url;
    if (auto url = state.api_base_url.lock())
        base_url = **url;
    return {state.sid, state.uid, std::move(base_url)};
}

api::AsrRecording asr_recording(std::shared_ptr<audio::RecordingResult const> const& recording)
{
    return {
        .sample_count = recording->samples.size(),
        .sample_rate = recording->sample_rate,
        .channels = recording->channels,
        .ogg_bytes = api::SharedBytes(recording, recording->ogg_data),
        .wav_size_estimate = recording->wav_size_estimate,
        .encode_wav = [recording]() -> std::expected<api::SharedBytes, std::string> {
            auto wav = audio::encode_wav(*recording);
            if (!wav)
                return std::unexpected(wav.error());
            auto encoded = std::make_shared<audio::Bytes const>(std::move(*wav));
            return api::SharedBytes(encoded, *encoded);
        },
    };
}

api::AsrServices Dictation::asr_services()
{
    std::weak_ptr<Surfaces> surfaces = m_surfaces;
    return {
        .client = m_http,
        .session = session_ids(*m_state),
        .emit =
            [surfaces](std::string_view event, nlohmann::ordered_json payload) {
                if (auto alive = surfaces.lock())
                    alive->emit(event, std::move(payload));
            },
        // A prompt already on screen (put there by the key press of a hands-free dictation, say)
        // is not shown a second time.
        .show_login_prompt =
            [surfaces] {
                if (auto alive = surfaces.lock(); alive && !alive->login_prompt_showing())
                    alive->show_login_prompt();
            },
    };
}

void Dictation::show_undelivered(ResultContent const& content)
{
    store_result(*m_state, content);
    m_surfaces->show_result({content.text, content.original_text, content.language, false, false});
}

std::expected<void, DeliveryFailure> Dictation::run_asr_pipeline(PipelineInput const& input, CancelToken const& cancel)
{
    auto& state = *m_state;
    auto const started = m_clock.steady_now();
    auto const duration = audio_duration_ms(*input.recording);
    debug_log(fmt::format("[Pipeline] Starting ASR pipeline: api={}, selected_text_len={}, audio_duration={}ms",
                          api::http::redact_url(input.api_base_url), input.selected_text.size(), duration));

    AudioFormat format = AudioFormat::OggOpus;
    if (auto chosen = state.audio_format.lock())
        format = **chosen;
    auto const audio = api::build_asr_audio_part(format, asr_recording(input.recording));
    auto services = asr_services();
    api::AsrTarget const target{.url = api::asr_url(input.api_base_url)};
    auto answer = api::request_recognition(services, target, audio, input.selected_text, cancel);
    if (!answer)
        return std::unexpected(DeliveryFailure{answer.error()});

    auto const& data = answer->data;
    auto const client_ms = elapsed_ms(started, answer->parsed_at);
    // NOTE: the log carries the text's length, never the text.
    debug_log(fmt::format("[Pipeline] ASR result: shouldPopup={}, shouldReplace={}, lang='{}', text_len={}, "
                          "upload={}ms, client={}ms",
                          data.should_popup, data.should_replace, data.language, data.normalized_text.size(),
                          answer->upload_ms, client_ms));
    auto const result = result_keys(*answer, audio, client_ms, duration);
    ResultContent const content{
        .text = data.normalized_text,
        .original_text = data.original_text == data.normalized_text ? std::nullopt : std::optional(data.original_text),
        .language = data.language,
        .is_search = data.is_search,
        .is_error = false,
    };

    auto const delivery = choose_delivery(data, input.editability, input.selected_text.size());
    if (delivery == Delivery::Popup) {
        m_surfaces->hide_toast();
        show_undelivered(content);
    } else if (delivery == Delivery::Paste || delivery == Delivery::Replace) {
        auto const delivered = delivery == Delivery::Paste
                                   ? platform::paste_text(m_os, m_clock, data.normalized_text)
                                   : platform::replace_selection(m_os, m_clock, data.normalized_text);
        if (!delivered)
            return delivery_failure(delivered.error(), content);
        m_surfaces->hide_toast();
    } else {
        m_surfaces->hide_toast();
    }
    auto const text = delivery == Delivery::Idle ? std::string() : data.normalized_text;
    emit(pipeline_complete_event,
         complete_payload(action_name(delivery), text, data.language, input.selected_text, result));
    return {};
}

namespace {

enum class Ending { Delivered, Failed, TimedOut, BrokeDown };

}  // namespace

void Dictation::run_pipeline_task(PipelineInput input, ReleaseStuckKeys const& ensure_hotkey_released)
{
    auto& state = *m_state;
    auto& executor = m_executor;

    // The limit cancels the upload's waits; after it fires nothing of the pipeline happens any more.
    CancelSource limit(executor.shutdown_token());
    auto const timer = executor.call_at(executor.clock().steady_now() + pipeline_limit, [&limit] { limit.cancel(); });

    Ending ending = Ending::Delivered;
    std::optional<DeliveryFailure> failure;
    try {
        if (auto delivered = run_asr_pipeline(input, limit.token()); !delivered) {
            bool const abandoned = delivered.error().failure.cause == api::PipelineFailure::Cause::Abandoned;
            ending = abandoned ? Ending::TimedOut : Ending::Failed;
            failure = std::move(delivered.error());
        }
    } catch (...) {
        ending = Ending::BrokeDown;
    }

    state.is_processing = false;
    debug_log("[Pipeline] is_processing = false");
    if (ensure_hotkey_released && ensure_hotkey_released())
        debug_log("[Pipeline] Defensive fallback: released stuck hotkey(s)");

    std::string failure_text;
    std::string key = "server.error_generic";
    switch (ending) {
    case Ending::Delivered: break;
    case Ending::Failed:
        failure_text = failure->failure.text;
        debug_log(fmt::format("[Pipeline] ERROR: {}", failure_text));
        if (failure_text.find("HTTP request failed") != std::string::npos)
            key = "server.network_error";
        break;
    case Ending::TimedOut:
        debug_log(fmt::format("[Pipeline] CRITICAL: pipeline timed out after {}s!", pipeline_limit.count()));
        failure_text = fmt::format("Pipeline timeout ({}s)", pipeline_limit.count());
        break;
    case Ending::BrokeDown:
        debug_log("[Pipeline] CRITICAL: pipeline task panicked!");
        failure_text = "Internal error: pipeline panic";
        break;
    }

    if (ending != Ending::Delivered) {
        m_surfaces->hide_toast();
        if (ending == Ending::Failed && failure->failure.session_expired) {
            debug_log("[Pipeline] 401 error suppressed (login prompt already shown)");
        } else {
            if (failure && failure->undelivered) {
                // NOTE: the words the user spoke are shown rather than an error key: a paste that
                // failed must not lose them.
                show_undelivered(*failure->undelivered);
            } else {
                m_surfaces->show_result({key, std::nullopt, "error", false, true});
            }
            emit(recording_error_event, failure_text);
        }
        emit(pipeline_complete_event, complete_payload("error", failure_text, "", ""));
    }
    debug_log("========== Recording Session End ==========");
}

std::expected<void, Error> Dictation::spawn_pipeline_task(PipelineInput input)
{
    // The task holds the Dictation, and so the state and the surfaces, until it ends.
    m_executor.spawn(
        [self = shared_from_this(), input = std::move(input)]() mutable {
            self->run_pipeline_task(
                std::move(input), [&self] { return hook::ensure_hotkey_released(self->m_os.input(), self->m_clock); });
        },
        Lane::Dictation);
    return {};
}

}  // namespace tovi::dictation
