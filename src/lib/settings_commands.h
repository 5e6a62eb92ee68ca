#pragma once
// Commands that read and change the simple settings of AppState. They run on the main thread;
// a poisoned field answers poisoned_lock_error and leaves the field as it is.

#include "lib/app_state.h"
#include "os/known_folders.h"

#include <expected>
#include <string>

namespace tovi {

template <class T>
using CommandResult = std::expected<T, std::string>;

CommandResult<bool> get_debug_mode(AppState& state);
CommandResult<void> set_debug_mode(AppState& state, bool enabled);
CommandResult<std::string> get_audio_format(AppState& state);
CommandResult<void> set_audio_format(AppState& state, std::string const& format);
CommandResult<std::uint32_t> get_opus_bitrate(AppState& state);
// Signed, so that a negative value is answered with the range text rather than an argument error.
CommandResult<void> set_opus_bitrate(AppState& state, std::int32_t bitrate);
CommandResult<std::string> get_api_base_url_cmd(AppState& state);
CommandResult<void> set_api_base_url(AppState& state, std::string url);
CommandResult<bool> get_mute_other_audio(AppState& state);
CommandResult<void> set_mute_other_audio(AppState& state, bool enabled);
CommandResult<void> mark_update_pending(os::KnownFolders const& folders);

// https anywhere; http only to this computer. The session cookie travels to this address.
bool is_acceptable_api_base_url(std::string_view url);
// "localhost", "[::1]" or 127.x.x.x, lower-case.
bool is_loopback_host(std::string_view host);

}  // namespace tovi
