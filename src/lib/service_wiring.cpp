#include "lib/service_wiring.h"

#include "api/service_client.h"
#include "lib/result_window.h"
#include "log/debug_log.h"

#include <fmt/format.h>

namespace tovi {
namespace {

std::optional<std::string> none_when_empty(std::optional<std::string> value)
{
    return value && !value->empty() ? value : std::nullopt;
}

char const* presence(std::optional<std::string> const& value) { return value ? "present" : "none"; }

// A copy of the field, taken under its lock only for the copy.
template <class T>
std::optional<T> read_field(Guarded<T>& field)
{
    auto locked = field.lock();
    return locked ? std::optional<T>(**locked) : std::nullopt;
}

}  // namespace

std::expected<void, std::string> set_auth_sid(AppState& state, std::optional<std::string> sid,
                                              std::optional<std::string> uid)
{
    sid = none_when_empty(std::move(sid));
    uid = none_when_empty(std::move(uid));
    debug_log(fmt::format("[App] Auth SID set to: {}, UID set to: {}", presence(sid), presence(uid)));
    for (auto [field, value] : {std::pair{&state.sid, &sid}, std::pair{&state.uid, &uid}}) {
        auto locked = field->lock();
        if (!locked)
            return std::unexpected(std::string(poisoned_lock_error));
        **locked = std::move(*value);
    }
    return {};
}

std::expected<void, std::string> send_to_asr_v2(dictation::Dictation& dictation, Executor& executor,
                                                framework::AppHandle const& app, AppState& state, std::string api_url,
                                                std::string selected_text)
{
    auto format = read_field(state.audio_format);
    if (!format)
        return std::unexpected(std::string(poisoned_lock_error));
    api::ResendRequest request{std::move(api_url), std::move(selected_text), *format};

    api::ResendServices const services{
        .asr = dictation.asr_services(),
        .executor = executor,
        .show_result_content = [app](std::string text, std::optional<std::string> original, std::string language,
                                     bool is_error) { show_result_content(app, text, original, language, is_error); },
    };
    auto copy_last_recording = [&state]() -> std::expected<std::shared_ptr<api::AsrRecording const>, std::string> {
        auto last = state.last_recording.lock();
        if (!last)
            return std::unexpected(std::string(poisoned_lock_error));
        if (!**last)
            return std::unexpected(std::string(api::no_recording_available));
        return std::make_shared<api::AsrRecording const>(dictation::asr_recording(**last));
    };
    return api::send_to_asr_v2_command(services, copy_last_recording, std::move(request));
}

}  // namespace tovi
