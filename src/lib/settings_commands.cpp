#include "lib/settings_commands.h"

#include "api/http_client.h"
#include "log/debug_log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tovi {
namespace {

constexpr std::uint32_t min_opus_bitrate = 6000;
constexpr std::uint32_t max_opus_bitrate = 510000;

template <class T>
CommandResult<T> read(Guarded<T>& field)
{
    auto locked = field.lock();
    if (!locked)
        return std::unexpected(std::string(poisoned_lock_error));
    return **locked;
}

// Stores `value` and, still holding the lock, runs `then` (a log line that must match the store).
template <class T, class Then>
CommandResult<void> write(Guarded<T>& field, T value, Then&& then)
{
    auto locked = field.lock();
    if (!locked)
        return std::unexpected(std::string(poisoned_lock_error));
    **locked = std::move(value);
    then();
    return {};
}

std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && ascii_lower(text.substr(0, prefix.size())) == prefix;
}

}  // namespace

bool is_loopback_host(std::string_view host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    if (!host.starts_with("127."))
        return false;
    return host.find_first_not_of("0123456789.", 4) == std::string_view::npos;
}

CommandResult<bool> get_debug_mode(AppState& state) { return read(state.debug_mode); }

CommandResult<void> set_debug_mode(AppState& state, bool enabled)
{
    // Standard output only: this line is for a developer watching a console, not for the log.
    return write(state.debug_mode, enabled, [&] {
        std::printf("[App] Debug mode: %s\n", enabled ? "true" : "false");
        std::fflush(stdout);
    });
}

CommandResult<std::string> get_audio_format(AppState& state)
{
    auto format = read(state.audio_format);
    if (!format)
        return std::unexpected(format.error());
    return std::string(*format == AudioFormat::Wav ? "wav" : "ogg");
}

CommandResult<void> set_audio_format(AppState& state, std::string const& format)
{
    // Only ASCII letters can lower-case into the accepted names, so ASCII lower-casing accepts
    // exactly what full Unicode lower-casing would.
    auto const lower = ascii_lower(format);
    AudioFormat parsed;
    if (lower == "ogg/opus" || lower == "opus" || lower == "ogg")
        parsed = AudioFormat::OggOpus;
    else if (lower == "wav")
        parsed = AudioFormat::Wav;
    else
        return std::unexpected(fmt::format("Invalid audio format: {}. Valid values: ogg, wav", format));
    return write(state.audio_format, parsed,
                 [&] { debug_log(fmt::format("[App] Audio format set to: {}", audio_format_debug_text(parsed))); });
}

CommandResult<std::uint32_t> get_opus_bitrate(AppState& state) { return read(state.opus_bitrate); }

CommandResult<void> set_opus_bitrate(AppState& state, std::int32_t bitrate)
{
    if (bitrate < static_cast<std::int64_t>(min_opus_bitrate) || bitrate > static_cast<std::int64_t>(max_opus_bitrate))
        return std::unexpected(fmt::format("Invalid bitrate: {}. Must be between 6000 and 510000 bps", bitrate));
    auto const accepted = static_cast<std::uint32_t>(bitrate);
    return write(state.opus_bitrate, accepted,
                 [&] { debug_log(fmt::format("[App] Opus bitrate set to: {} bps", accepted)); });
}

CommandResult<std::string> get_api_base_url_cmd(AppState& state) { return read(state.api_base_url); }

bool is_acceptable_api_base_url(std::string_view url)
{
    bool const https = starts_with_ignoring_case(url, "https://");
    bool const http = starts_with_ignoring_case(url, "http://");
    if (!https && !http)
        return false;
    auto authority = url.substr(https ? 8 : 7);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // A user name in the address would travel with every request; an address with one is refused.
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        return false;
    if (https)
        return true;
    auto host = authority;
    if (host.starts_with('['))
        host = host.substr(0, host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    return is_loopback_host(ascii_lower(host));
}

CommandResult<void> set_api_base_url(AppState& state, std::string url)
{
    while (url.ends_with('/'))
        url.pop_back();
    // NOTE: the session cookie is sent to this address, so only https (or http to this computer)
    // is accepted; anything else keeps the previous address.
    // NOTE: the address is logged and answered with its user name, password and query values
    // masked: "https://user:secret@host" would otherwise put the credential in the log.
    if (!is_acceptable_api_base_url(url)) {
        debug_log(fmt::format("[App] API base URL refused: {}", api::http::redact_url(url)));
        return std::unexpected(
            fmt::format("Invalid API base URL: {}. Only https addresses (or http on this computer) are accepted",
                        api::http::redact_url(url)));
    }
    debug_log(fmt::format("[App] API base URL set to: {}", api::http::redact_url(url)));
    return write(state.api_base_url, std::move(url), [] {});
}

CommandResult<bool> get_mute_other_audio(AppState& state) { return read(state.mute_other_audio); }

CommandResult<void> set_mute_other_audio(AppState& state, bool enabled)
{
    return write(state.mute_other_audio, enabled,
                 [&] { debug_log(fmt::format("[App] Mute other audio: {}", enabled)); });
}

CommandResult<void> mark_update_pending(os::KnownFolders const& folders)
{
    auto const app_data = folders.folder(os::KnownFolder::LocalAppData);
    if (!app_data)
        return {};
    auto const marker = *app_data / log::app_data_folder_name / ".update-pending";
    // The stream takes the path in the system's encoding (wide on Windows); its open sets errno.
    errno = 0;
    if (!std::ofstream(marker, std::ios::binary))
        return std::unexpected(fmt::format("Failed to write marker: {}", std::generic_category().message(errno)));
    debug_log(fmt::format("[App] Update marker written: {}", marker.string()));
    return {};
}

}  // namespace tovi
