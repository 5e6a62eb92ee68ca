#pragma once
// The recognition request: one finished recording goes up as a multipart form with the selected
// text, in at most two attempts of ASR_REQUEST_TIMEOUT each with a 500 ms pause between them, and
// the answer is read strictly as an AsrV2ApiResponse. Runs inside a pipeline or re-send task on an
// executor worker. A caller's CancelToken abandons it: after it fires nothing more happens (no
// "asr-retry", no clearing of the session).

#include "api/asr_data.h"
#include "api/service_client.h"
#include "api/shared_bytes.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::api {

inline constexpr std::string_view asr_path = "/api/voice/asr/v2";
inline constexpr std::string_view asr_retry_event = "asr-retry";
inline constexpr std::string_view auth_expired_event = "auth-expired";
inline constexpr unsigned asr_attempts = 2;
inline constexpr std::chrono::milliseconds asr_retry_pause = std::chrono::milliseconds(500);

// Emits an event to every window. Failures to emit are the emitter's to swallow.
using EmitEvent = std::function<void(std::string_view event, nlohmann::ordered_json payload)>;

// The upload form of a recording.
// NOTE: the audio module owns the setting of this name; this one stands in until they meet.
enum class AudioFormat { OggOpus, Wav };

// What recognition needs of a finished recording. The Ogg bytes are the recording's own, shared.
struct AsrRecording {
    std::uint64_t sample_count = 0;  // all channels together
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    SharedBytes ogg_bytes;
    std::uint64_t wav_size_estimate = 0;
    // The recording as 16-bit PCM WAV; asked only when that is the upload format.
    std::function<std::expected<SharedBytes, std::string>()> encode_wav;
};

// The recording's length in whole milliseconds, computed in 32-bit floats; 0 without a rate or channels.
std::uint64_t audio_duration_ms(AsrRecording const& recording);

struct AsrAudioPart {
    SharedBytes bytes;
    std::string file_name;
    std::string mime_type;
    std::uint64_t original_size = 0;
    bool compressed = false;

    std::uint64_t audio_size() const { return bytes.size(); }
    float compression_ratio() const;
};

// Never fails: a WAV encoding that fails uploads an empty part. Logs the size.
AsrAudioPart build_asr_audio_part(AudioFormat format, AsrRecording const& recording);

// The form every attempt posts: the audio file, then the selected text.
std::vector<http::Part> asr_form(AsrAudioPart const& audio, std::string const& selected_text);

struct PipelineFailure {
    std::string text;
    bool session_expired = false;

    // Why the upload ended; the re-send reports some causes differently.
    enum class Cause { Send, Status, Parse, ApiError, NoData, PoisonedLock, Abandoned };
    Cause cause = Cause::Send;
    std::optional<std::int32_t> err_code = {};  // for Cause::ApiError
};

// What the request uses of the rest of the program.
struct AsrServices {
    http::HttpClient& client;
    SessionIds session;
    EmitEvent emit;
    std::function<void()> show_login_prompt;
};

// Where the upload goes and how its log lines read.
struct AsrTarget {
    std::string url;
    bool send_cookie = true;
    http::Transport transport = http::Transport::Any;
    std::string_view log_prefix = "[Pipeline] ";
    std::string_view unauthorized_line =
        "[Pipeline] ASR API returned 401 (unauthorized), forcing logout and showing login prompt";
};

struct AsrAnswer {
    AsrV2ApiData data;
    std::uint64_t upload_ms = 0;    // the attempt that ended the upload, up to its headers
    Clock::SteadyTime parsed_at{};  // when the answer's body had been read
};

// "{base}/api/voice/asr/v2", the base used exactly as given.
std::string asr_url(std::string_view api_base_url);

std::expected<AsrAnswer, PipelineFailure> request_recognition(AsrServices& services, AsrTarget const& target,
                                                              AsrAudioPart const& audio,
                                                              std::string const& selected_text,
                                                              CancelToken const& cancel);

}  // namespace tovi::api
